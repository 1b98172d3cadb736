/*
 * Parses minisign key and signature files and checks data against them with libsodium. Both files
 * are split by lines_of, and their base64 lines must decode to an exact length before fields are
 * cut out at fixed offsets. verify_minisign then compares key ids, checks the signature over the
 * data and last the second signature over the trusted comment; success needs all of them.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// The closing space belongs to the prefix: what follows it is signed, so the comment must be cut
// out byte for byte.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Lines without their "\n" or "\r\n"; trailing empty lines are dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. Empty lines in the middle stay and
  // count: "a\n\nb\n" gives three lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

template <std::size_t N>
bool decode_exact(std::string_view text, std::array<std::uint8_t, N>& out) {
  auto bytes = decode_base64(text);
  if (!bytes || bytes->size() != N) return false;
  std::memcpy(out.data(), bytes->data(), N);
  return true;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  // Room for three bytes per four characters plus a partial group: 56 characters get 45 bytes,
  // enough for a 42-byte key record.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  // libsodium can stop at a character it cannot use and still report success, so `end` has to
  // match the end of the text.
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

Outcome<MinisignPublicKey> parse_public_key_file(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return fail(texts::bad_public_key);
  // 2 bytes of algorithm, 8 of key id and 32 of Ed25519 public key.
  std::array<std::uint8_t, 42> raw{};
  if (!decode_exact(lines[1], raw) || raw[0] != 'E' || raw[1] != 'd') return fail(texts::bad_public_key);
  MinisignPublicKey key;
  std::copy_n(raw.begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw.begin() + 10, 32, key.key.begin());
  return key;
}

// The setting is base64 of the whole key file, whose second line is base64 again, hence two
// decodings.
Outcome<MinisignPublicKey> parse_public_key_setting(std::string_view base64_of_file) {
  if (base64_of_file.empty()) return fail(texts::no_public_key);
  auto file = decode_base64(base64_of_file);
  if (!file) return fail(texts::bad_public_key);
  return parse_public_key_file(*file);
}

Outcome<MinisignSignature> parse_signature_file(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return fail(texts::bad_signature_text);
  std::array<std::uint8_t, 74> raw{};
  if (!decode_exact(lines[1], raw) || raw[0] != 'E' || (raw[1] != 'd' && raw[1] != 'D'))
    return fail(texts::bad_signature_text);
  MinisignSignature sig;
  // 'D' means the signature covers a 64-byte BLAKE2b hash of the data, 'd' the data itself.
  sig.prehashed = raw[1] == 'D';
  std::copy_n(raw.begin() + 2, 8, sig.key_id.begin());
  std::copy_n(raw.begin() + 10, 64, sig.signature.begin());
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  if (!decode_exact(lines[3], sig.global_signature)) return fail(texts::bad_signature_text);
  return sig;
}

StepOutcome verify_minisign(const MinisignPublicKey& key, std::string_view signature_file,
                            std::span<const std::uint8_t> data) {
  if (sodium_init() < 0) return fail(texts::unexpected);
  auto parsed = parse_signature_file(signature_file);
  if (!parsed.ok()) return parsed.error();
  const MinisignSignature& sig = parsed.value();
  // A matching id proves nothing by itself; the test gives a different key its own message.
  if (sig.key_id != key.key_id) return fail(texts::unknown_signer);

  int file_check;
  if (sig.prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    static_assert(crypto_generichash_BYTES_MAX == 64);
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    file_check = crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    file_check = crypto_sign_verify_detached(sig.signature.data(), data.data(), data.size(), key.key.data());
  }
  if (file_check != 0) return fail(texts::signature_mismatch);

  // The global signature covers the 64 signature bytes followed by the comment, so a changed
  // comment, or one taken from another signature, fails.
  std::string signed_comment(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  signed_comment += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0)
    return fail(texts::signature_mismatch);
  return step_ok();
}

}  // namespace pelko::updater
