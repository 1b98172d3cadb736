#include "assets/brotli_stream.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace pelko::assets {

std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // Fixed small buffers: the stored file is fed and drained 4 KiB at a time.
  constexpr std::size_t kChunk = 4096;
  std::array<std::uint8_t, kChunk> in_buf{};
  std::array<std::uint8_t, kChunk> out_buf{};
  std::string out;
  out.reserve(stream.size());

  std::size_t fed = 0;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = in_buf.data();
  for (;;) {
    if (avail_in == 0 && fed < stream.size()) {
      std::size_t n = std::min(kChunk, stream.size() - fed);
      std::copy_n(stream.data() + fed, n, in_buf.data());
      fed += n;
      avail_in = n;
      next_in = in_buf.data();
    }
    std::size_t avail_out = kChunk;
    std::uint8_t* next_out = out_buf.data();
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(out_buf.data()), kChunk - avail_out);
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (avail_in != 0 || fed != stream.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (fed == stream.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace pelko::assets
