// Answering the web view's requests for the page's own origin from the
// embedded table. Free of any GUI toolkit, so the loopback test host serves
// exactly what the window serves.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.h"

namespace pelko::assets {

struct ResolvedAsset {
  std::string key;           // the table key that answered (after fallbacks)
  std::string bytes;         // decompressed content
  std::string content_type;
  std::optional<std::string> policy;  // Content-Security-Policy, for HTML pages only
};

// Finds the file for a request path: one trailing "/" dropped, percent-decoded;
// a miss tries path + ".html", path + "/index.html", then "/index.html".
// Nothing when all of them miss (a stream that does not decode counts as a miss).
std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view request_path,
                                           std::string_view base_policy);

struct HttpAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The whole answer: 200 with Content-Type, Access-Control-Allow-Origin and,
// on HTML, Content-Security-Policy; 404 with an empty body when nothing matched.
HttpAnswer serve_asset(const AssetTable& table, std::string_view request_path,
                       std::string_view base_policy);

}  // namespace pelko::assets
