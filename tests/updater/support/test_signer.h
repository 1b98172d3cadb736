// Makes minisign keys and signature files in a test, so that each failure of a
// signature can be produced on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelko::updater::testing {

struct SignOptions {
  bool prehashed = true;  // "ED" (BLAKE2b-512 of the file) or "Ed" (the file itself)
  std::string trusted_comment = "timestamp:1700000000\tfile:pelko";
  std::optional<std::array<std::uint8_t, 8>> claimed_key_id;  // written instead of the real one
  bool break_global_signature = false;
};

class TestSigner {
 public:
  TestSigner();  // a fresh key pair

  const std::array<std::uint8_t, 8>& key_id() const { return key_id_; }
  std::string public_key_file() const;
  std::string public_key_setting() const;  // base64 of the file, as built into the program
  std::string sign(std::span<const std::uint8_t> data, const SignOptions& options = {}) const;
  std::string sign(std::string_view data, const SignOptions& options = {}) const;

 private:
  std::array<std::uint8_t, 8> key_id_{};
  std::array<std::uint8_t, 32> public_key_{};
  std::array<std::uint8_t, 64> secret_key_{};
};

std::string encode_base64(std::string_view bytes);

// A text's bytes as the updater's functions take a file's contents.
inline std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace pelko::updater::testing
