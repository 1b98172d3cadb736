/*
 * Reads the bearer token from a request and resolves it to a user by its hash. Extraction checks
 * only the header's form; whether the token is live is decided by the prepared query, which must
 * exist on the connection.
 */
#include "auth/caller.h"

#include "util/crypto.h"

namespace pelko::server {

std::optional<std::string> bearer_token(const http::Request& request) {
  const std::string* value = request.headers.find("authorization");
  // Seven is the length of "bearer " with its blank; a value of just that length passes here and
  // falls at the empty-token check.
  if (value == nullptr || value->size() < 7) return std::nullopt;
  std::string scheme = value->substr(0, 7);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "bearer ") return std::nullopt;
  auto token = value->substr(7);
  while (!token.empty() && token.front() == ' ') token.erase(0, 1);
  if (token.empty()) return std::nullopt;
  return token;
}

std::string token_hash(const std::string& token) { return hex(sha256(token)); }

std::optional<Caller> caller_for_token(pqxx::transaction_base& tx, const std::string& token, TimePoint now) {
  // 32 random bytes in base64url: anything else is not one of ours.
  if (token.size() != 43) return std::nullopt;
  const auto r = tx.exec_prepared("caller_for_token", token_hash(token), iso_utc(now));
  if (r.empty()) return std::nullopt;
  return Caller{r[0][0].c_str(), r[0][1].c_str(), r[0][2].c_str()};
}

}  // namespace pelko::server
