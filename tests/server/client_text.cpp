#include "client_text.h"

#include <algorithm>
#include <regex>

#include <nlohmann/json.hpp>

namespace pelko::server::testing {

std::string client_text(int status, const std::string& body) {
  std::string text;
  const auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_object()) {
    for (const char* key : {"msg", "message", "error_description", "error"}) {
      if (j.contains(key) && !j[key].is_null()) {
        text = j[key].is_string() ? j[key].get<std::string>() : j[key].dump();
        break;
      }
    }
  }
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  if (status == 429 || lower.find("rate limit") != std::string::npos) return "Çok sık denendi; biraz bekleyip yeniden dene.";
  if (lower.find("otp") != std::string::npos || std::regex_search(lower, std::regex("token.*(expired|invalid)"))) {
    return "Kod yanlış ya da süresi dolmuş.";
  }
  if (status == 401 || status == 403) return "Bu işlem için yetkin yok.";
  if (status == 0) return "Sunucuya ulaşılamadı; internet bağlantını kontrol et.";
  return text.empty() ? "Sunucu hatası (" + std::to_string(status) + ")" : text;
}

}  // namespace pelko::server::testing
