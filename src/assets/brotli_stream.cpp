#include "assets/brotli_stream.h"

#include <brotli/decode.h>

#include <memory>

namespace pelko::assets {

std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  // The whole stream is in memory: it is handed over at once, and the output
  // is taken from the decoder's own buffer as it grows. Feeding and draining
  // through small buffers of our own made a page-sized script several times
  // slower to decode.
  std::size_t avail_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::string out;
  for (;;) {
    std::size_t avail_out = 0;
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, nullptr, nullptr);
    std::size_t taken = 0;
    const std::uint8_t* bytes = BrotliDecoderTakeOutput(decoder.get(), &taken);
    out.append(reinterpret_cast<const char*>(bytes), taken);
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (avail_in != 0) return std::nullopt;  // stray bytes after the stream
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace pelko::assets
