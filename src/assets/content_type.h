// Media type of a served file.
#pragma once

#include <string_view>

namespace pelko::assets {

// Decided by the requested path and the bytes actually served: ".svg" names
// SVG outright (it has no signature); otherwise a known file signature wins,
// then the path's extension. A path without an extension is a page address
// (the page itself answers it), so it is HTML.
std::string_view content_type_for(std::string_view requested_path, std::string_view bytes);

}  // namespace pelko::assets
