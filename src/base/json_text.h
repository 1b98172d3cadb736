// The JSON text of a value as replies and events carry it to the page.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace pelko {

// Compact JSON text. Text that is not valid UTF-8 (a command name that came
// in as raw bytes, a file name) is written with U+FFFD in place of each bad
// byte rather than failing.
std::string json_text(const nlohmann::json& value);

}  // namespace pelko
