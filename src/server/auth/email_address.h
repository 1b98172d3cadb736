// E-mail addresses as the backend keeps them: trimmed, ASCII letters in
// lower case, so that the address a code is sent to, the account's address
// and an invitation's address compare as plain text.
#pragma once

#include <string>
#include <string_view>

namespace pelko::server {

std::string normalize_email(std::string_view text);

// A local part and a domain without blanks, "@" or characters that would
// break a mail header or an SMTP command; the domain holds a "." with
// characters on both sides; at most 254 bytes.
bool valid_email(std::string_view normalized);

}  // namespace pelko::server
