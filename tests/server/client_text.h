// What the desktop client shows for a refusal: its reading of the error body
// and its rules, so that tests check the text a user ends up seeing.
#pragma once

#include <string>

namespace pelko::server::testing {

std::string client_text(int status, const std::string& body);

}  // namespace pelko::server::testing
