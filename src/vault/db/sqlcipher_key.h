// The raw-key text the engine takes for a 32-byte database key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelko::vault {

// A database key: 32 raw bytes, used directly as the cipher key (no
// passphrase derivation by the engine).
using DbKey = std::span<const std::uint8_t, 32>;

// Text that holds key material. Its buffer is sized once, never grows (so no
// stale copy is left behind) and is overwritten with zeros when released.
class SecretText {
 public:
  explicit SecretText(std::size_t capacity) { text_.reserve(capacity); }
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  // Appends within the capacity given at construction.
  SecretText& append(std::string_view part);
  std::string_view view() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};

// "x'" + the 64 lower-case hex digits of the key + "'": 67 characters.
// Statements put it between double quotes.
void sqlcipher_key_literal(DbKey key, SecretText& out);

// A statement text `prefix` + '"' + key literal + '"' + `suffix`, e.g.
// PRAGMA key = "x'…'"; The whole text is zeroed when released.
void keyed_statement(std::string_view prefix, DbKey key, std::string_view suffix, SecretText& out);

inline constexpr std::size_t kKeyLiteralSize = 67;

}  // namespace pelko::vault
