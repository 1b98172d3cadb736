/*
 * Builds key text piece by piece in secret buffers, the quoted statement wrapping the bare
 * literal.
 */
#include "vault/db/sqlcipher_key.h"

#include "base/hex.h"

namespace pelko::vault {

SecretBytes sqlcipher_key_literal(DbKey key) {
  const SecretBytes hex = hex_encode_secret(key);
  SecretBytes out;
  out.append("x'");
  out.append(hex.span());
  out.append("'");
  return out;
}

SecretBytes keyed_statement(std::string_view prefix, DbKey key, std::string_view suffix) {
  const SecretBytes literal = sqlcipher_key_literal(key);
  SecretBytes out;
  out.append(prefix);
  out.append("\"");
  out.append(literal.span());
  out.append("\"");
  out.append(suffix);
  return out;
}

}  // namespace pelko::vault
