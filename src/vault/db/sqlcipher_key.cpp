#include "vault/db/sqlcipher_key.h"

#include <cassert>

#include <sodium.h>

namespace pelko::vault {

SecretText::~SecretText() {
  // The whole allocation, not just the used part: nothing of a key survives.
  sodium_memzero(text_.data(), text_.capacity());
}

SecretText& SecretText::append(std::string_view part) {
  assert(text_.size() + part.size() <= text_.capacity());
  text_.append(part);
  return *this;
}

void sqlcipher_key_literal(DbKey key, SecretText& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.append("x'");
  for (const std::uint8_t byte : key) {
    out.append(std::string_view(&kDigits[byte >> 4], 1));
    out.append(std::string_view(&kDigits[byte & 0x0F], 1));
  }
  out.append("'");
}

void keyed_statement(std::string_view prefix, DbKey key, std::string_view suffix, SecretText& out) {
  out.append(prefix).append("\"");
  sqlcipher_key_literal(key, out);
  out.append("\"").append(suffix);
}

}  // namespace pelko::vault
