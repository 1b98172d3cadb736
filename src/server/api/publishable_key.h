// The publishable key identifies the application (every request names it in
// `apikey`); it is public, so it proves nothing about a user.
#pragma once

#include <string>
#include <vector>

namespace pelko::server {

bool is_publishable_key(const std::vector<std::string>& keys, const std::string& candidate);

}  // namespace pelko::server
