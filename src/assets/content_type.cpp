/*
 * Picks a media type from three sources, and the first that matches wins: the ".svg" suffix, the
 * leading bytes, then the extension.
 */
#include "assets/content_type.h"

#include <array>
#include <utility>

namespace pelko::assets {

namespace {

std::string_view signature_type(std::string_view b) {
  using namespace std::string_view_literals;
  if (b.starts_with("\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (b.starts_with("\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (b.starts_with("GIF87a"sv) || b.starts_with("GIF89a"sv)) return "image/gif";
  // Bytes 4 to 7 hold the RIFF size and are skipped; the length check comes first because
  // substr(8, 4) throws on a view shorter than 8.
  if (b.size() >= 12 && b.starts_with("RIFF"sv) && b.substr(8, 4) == "WEBP"sv) return "image/webp";
  if (b.starts_with("wOF2"sv) || b.starts_with("wOFF"sv)) return "application/font-woff";
  return {};
}

std::string_view extension_of(std::string_view path) {
  // Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  // Cutting the folders first keeps "v1.2/page" from having an extension.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string_view extension_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTypes{{
      {"html", "text/html"},
      {"css", "text/css"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
  }};
  std::string_view ext = extension_of(path);
  if (ext.empty()) return "text/html";
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  // The comparison is case-sensitive, so "CSS" ends here.
  return "application/octet-stream";
}

}  // namespace

std::string_view content_type_for(std::string_view requested_path, std::string_view bytes) {
  if (requested_path.ends_with(".svg")) return "image/svg+xml";
  if (std::string_view sig = signature_type(bytes); !sig.empty()) return sig;
  return extension_type(requested_path);
}

}  // namespace pelko::assets
