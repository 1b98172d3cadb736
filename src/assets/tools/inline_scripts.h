// Hashes of the inline scripts of an HTML page, as CSP source expressions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelko::assets {

// "'sha256-<base64>'" for the text of every <script> element without a src
// attribute, in document order.
std::vector<std::string> inline_script_hashes(std::string_view html);

// "'sha256-<base64>'" of the given bytes.
std::string sha256_source_expression(std::string_view bytes);

}  // namespace pelko::assets
