/*
 * Turns a Reply into the Turkish sentence a user would see. It takes a message from the JSON body
 * and a wait from Retry-After, then runs through rules in which the first match wins. Their order
 * matters: the rate limit and code rules look at the message text and come before the rules that
 * go by status alone.
 */
#include "client_text.h"

#include <algorithm>
#include <regex>

#include <nlohmann/json.hpp>

namespace pelko::server::testing {
namespace {

// Rounds up to whole minutes, so a user is not told to return too early: 61 seconds gives "2
// dakika", 3541 gives 60 minutes and so "1 saat", and 5400 gives "1 saat 30 dakika".
std::string wait_words(long long s) {
  if (s < 60) return std::to_string(s) + " saniye";
  const long long minutes = (s + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " dakika";
  return std::to_string(minutes / 60) + " saat" + (minutes % 60 > 0 ? " " + std::to_string(minutes % 60) + " dakika" : "");
}

}  // namespace

std::string client_text(const Reply& reply) {
  const int status = reply.status;
  std::string text;
  // With exceptions off, a body that is not JSON gives a discarded value, which is not an object,
  // and text stays empty.
  const auto j = nlohmann::json::parse(reply.body, nullptr, false);
  if (j.is_object()) {
    // The first key with a non-null value wins; a value that is not a string is shown as its JSON
    // text.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
      if (j.contains(key) && !j[key].is_null()) {
        text = j[key].is_string() ? j[key].get<std::string>() : j[key].dump();
        break;
      }
    }
  }
  long long wait = 0;
  // Nine digits at most cannot overflow stoll. The date form of Retry-After does not match and
  // leaves wait at 0.
  if (const auto retry_after = reply.header("Retry-After"); retry_after && std::regex_match(*retry_after, std::regex("[0-9]{1,9}"))) {
    wait = std::stoll(*retry_after);
  }
  const std::string when = wait > 0 ? wait_words(wait) + " sonra" : "biraz sonra";
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  if (status == 429 || lower.find("rate limit") != std::string::npos) {
    return wait > 0 ? "Çok sık denendi; " + when + " yeniden dene." : "Çok sık denendi; biraz bekleyip yeniden dene.";
  }
  // Checked before 401 and 403, so a 403 saying "Token has expired" is reported as a wrong or
  // expired code, not as missing permission.
  if (lower.find("otp") != std::string::npos || std::regex_search(lower, std::regex("token.*(expired|invalid)"))) {
    return "Kod yanlış ya da süresi dolmuş.";
  }
  if (status == 401 || status == 403) return "Bu işlem için yetkin yok.";
  if (status == 0) return "Sunucuya ulaşılamadı; internet bağlantını kontrol et.";
  if (status == 502 || status == 503 || status == 504) return "Sunucu şu an yanıt veremiyor; " + when + " yeniden dene.";
  if (status == 413 || status == 414 || status == 431) return "Gönderilen istek sunucunun kabul ettiğinden büyük.";
  return text.empty() ? "Sunucu hatası (" + std::to_string(status) + ")" : text;
}

}  // namespace pelko::server::testing
