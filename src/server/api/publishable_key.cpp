/*
 * Compares a candidate with each configured key, going on after a match; an empty list matches
 * nothing.
 */
#include "api/publishable_key.h"

#include "util/crypto.h"

namespace pelko::server {

bool is_publishable_key(const std::vector<std::string>& keys, const std::string& candidate) {
  bool found = false;
  for (const auto& k : keys) found = same_secret(k, candidate) || found;
  return found;
}

}  // namespace pelko::server
