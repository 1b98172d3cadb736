/*
 * Builds minisign key and signature files in memory with libsodium, from a key pair and a random
 * key id made for each TestSigner. Signing takes two rounds: first the data or its hash, then that
 * signature joined with the trusted comment. The results are laid out as four text lines.
 */
#include "updater/support/test_signer.h"

#include <sodium.h>

#include <stdexcept>

namespace pelko::updater::testing {
namespace {

std::string bytes_text(const void* data, std::size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

}  // namespace

std::string encode_base64(std::string_view bytes) {
  // The length includes a terminating zero: 42 bytes need 56 characters, and the call returns 57.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

TestSigner::TestSigner() {
  // Must come before the key and random calls. A second start returns 1, so only a negative value
  // is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  crypto_sign_keypair(public_key_.data(), secret_key_.data());
  randombytes_buf(key_id_.data(), key_id_.size());
}

std::string TestSigner::public_key_file() const {
  // Two letters, 8 bytes of id and 32 of key make 42 bytes, which encode without padding.
  std::string raw = "Ed" + bytes_text(key_id_.data(), 8) + bytes_text(public_key_.data(), 32);
  return "untrusted comment: minisign public key\n" + encode_base64(raw) + "\n";
}

std::string TestSigner::public_key_setting() const { return encode_base64(public_key_file()); }

std::string TestSigner::sign(std::string_view data, const SignOptions& options) const {
  return sign(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), options);
}

std::string TestSigner::sign(std::span<const std::uint8_t> data, const SignOptions& options) const {
  std::array<unsigned char, 64> signature{};
  if (options.prehashed) {
    std::array<unsigned char, 64> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), secret_key_.data());
  } else {
    crypto_sign_detached(signature.data(), nullptr, data.data(), data.size(), secret_key_.data());
  }
  // Only the written id changes; the signature still comes from this signer's own key.
  auto id = options.claimed_key_id.value_or(key_id_);
  std::string signature_line =
      (options.prehashed ? "ED" : "Ed") + bytes_text(id.data(), 8) + bytes_text(signature.data(), 64);

  // Joins the 64 raw signature bytes, not their base64, with the comment text without its line
  // prefix or line end.
  std::string signed_comment = bytes_text(signature.data(), 64) + options.trusted_comment;
  std::array<unsigned char, 64> global{};
  crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(signed_comment.data()),
                       signed_comment.size(), secret_key_.data());
  // Done after signing, so the line still decodes to 64 bytes and fails only when it is verified.
  if (options.break_global_signature) global[10] ^= 0x01;

  return "untrusted comment: signature from minisign secret key\n" + encode_base64(signature_line) +
         "\ntrusted comment: " + options.trusted_comment + "\n" + encode_base64(bytes_text(global.data(), 64)) +
         "\n";
}

}  // namespace pelko::updater::testing
