/*
 * Finds script elements by plain text search and hashes the bodies of those without a src
 * attribute. The search runs on a lower-cased copy of equal length, so its offsets also cut the
 * original text, whose exact bytes must be hashed.
 */
#include "inline_scripts.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>

namespace pelko::assets {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string sha256_source_expression(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  // Base64 writes 4 characters per 3 bytes, rounded up, plus a NUL: a 32-byte digest gives 44, and
  // n leaves out the NUL.
  unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  int n = EVP_EncodeBlock(b64, digest, static_cast<int>(len));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(b64), static_cast<std::size_t>(n)) + "'";
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
  // The leading whitespace keeps "data-src=" from counting as src.
  static const std::regex kSrcAttribute(R"(\ssrc\s*=)", std::regex::icase);
  const std::string folded = lower(html);
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = folded.find("<script", pos)) != std::string::npos) {
    std::size_t tag_end = folded.find('>', pos);
    if (tag_end == std::string::npos) break;
    std::size_t body_end = folded.find("</script", tag_end + 1);
    // An unclosed script runs to the end of the page.
    if (body_end == std::string::npos) body_end = folded.size();
    const std::string tag(html.substr(pos, tag_end - pos));
    if (!std::regex_search(tag, kSrcAttribute))
      out.push_back(sha256_source_expression(html.substr(tag_end + 1, body_end - tag_end - 1)));
    // Resuming after the body skips any "<script" inside it.
    pos = body_end;
  }
  return out;
}

}  // namespace pelko::assets
