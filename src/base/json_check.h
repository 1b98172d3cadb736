// Checking and writing JSON text without building values: for the record
// listing, which hands thousands of stored texts to the page as they are.
#pragma once

#include <string>
#include <string_view>

namespace pelko {

// Whether `text` is one JSON value with nothing but white space (space, tab,
// line feed, carriage return) around it, judged as nlohmann::json::accept
// judges it: strict grammar, strings of valid UTF-8 without raw control
// characters, a \u escape of a surrogate only as a high one followed by an
// escaped low one, and a number refused when it reads as an infinite double.
// Nesting has no bound, and nothing recurses. Unlike the library, a leading
// byte-order mark is not skipped but refused, and so is a NUL byte anywhere.
bool is_json_text(std::string_view text);

// Appends `text` as a JSON string, as json_text writes a string value: `"`,
// `\` and the control characters below U+0020 escaped, everything else as it
// is. For valid UTF-8 only: json_text writes U+FFFD for a bad byte, this
// writes the byte.
void append_json_string(std::string& out, std::string_view text);

}  // namespace pelko
