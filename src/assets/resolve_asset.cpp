/*
 * Turns a request path into table keys, takes the first that exists and decodes, and wraps the
 * result as an HTTP answer. serve_asset relies on resolve_asset for the search and only maps its
 * outcome to a status and headers.
 */
#include "assets/resolve_asset.h"

#include <array>

#include "assets/brotli_stream.h"
#include "assets/content_type.h"
#include "assets/request_path.h"
#include "assets/security_policy.h"

namespace pelko::assets {

std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view request_path,
                                           std::string_view base_policy) {
  std::string_view trimmed = request_path;
  // Dropped before decoding, so an escaped slash survives: "/a%2F" becomes "a/".
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  std::string path = percent_decode(trimmed);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // For "/docs/" the path is now "docs", giving "/docs", "/docs.html", "/docs/index.html" and
  // "/index.html" in that order.
  const std::array<std::string, 4> candidates{"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                              "/index.html"};
  for (const std::string& key : candidates) {
    const AssetEntry* entry = table.find(key);
    if (!entry) continue;
    std::optional<std::string> bytes = brotli_decompress(entry->brotli);
    if (!bytes) continue;

    ResolvedAsset out;
    out.key = key;
    // Judged by the requested path, not the key that answered, and by the bytes before any UTF-8
    // replacement.
    out.content_type = std::string(content_type_for(path, *bytes));
    if (key.ends_with(".html")) {
      out.bytes = utf8_lossy(*bytes);
      out.policy = policy_with_script_hashes(base_policy, entry->script_hashes);
    } else {
      // Other files may be binary, so their bytes pass through unchanged.
      out.bytes = std::move(*bytes);
    }
    return out;
  }
  return std::nullopt;
}

HttpAnswer serve_asset(const AssetTable& table, std::string_view request_path, std::string_view base_policy) {
  HttpAnswer answer;
  std::optional<ResolvedAsset> asset = resolve_asset(table, request_path, base_policy);
  if (!asset) {
    answer.status = 404;
    answer.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "*"}};
    return answer;
  }
  answer.headers = {{"Content-Type", asset->content_type}, {"Access-Control-Allow-Origin", "*"}};
  // Only HTML results carry a policy; the status keeps its default of 200.
  if (asset->policy) answer.headers.emplace_back("Content-Security-Policy", std::move(*asset->policy));
  answer.body = std::move(asset->bytes);
  return answer;
}

}  // namespace pelko::assets
