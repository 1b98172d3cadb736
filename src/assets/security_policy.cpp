/*
 * Splices script hashes into a copy of a policy, leaving it unchanged without hashes or a
 * script-src directive.
 */
#include "assets/security_policy.h"

namespace pelko::assets {

std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> hashes) {
  std::string out(policy);
  std::size_t start = out.find("script-src");
  if (start == std::string::npos || hashes.empty()) return out;
  std::size_t end = out.find(';', start);
  // The last directive may have no ";", so it ends with the string.
  if (end == std::string::npos) end = out.size();
  std::string added;
  for (std::string_view h : hashes) {
    added += ' ';
    added += h;
  }
  out.insert(end, added);
  return out;
}

}  // namespace pelko::assets
