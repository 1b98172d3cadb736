/*
 * Builds the JSON error answers and the Turkish words for a wait. An ApiError, thrown by a throw_
 * helper or made by too_often(), becomes a response through error_response(), while
 * status_response() covers a bare status with a fixed code and text. Both ways end in the
 * three-argument error_response(), the one place here where the body is built.
 */
#include "api/api_error.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pelko::server {

http::Response error_response(int status, std::string_view code, std::string_view message) {
  http::Response r;
  r.status = status;
  r.content_type = "application/json; charset=utf-8";
  // dump() throws on a string that is not valid UTF-8, so both texts must be UTF-8.
  r.body = nlohmann::json{{"code", code}, {"message", message}}.dump();
  return r;
}

http::Response error_response(const ApiError& error) {
  auto r = error_response(error.status, error.code, error.message);
  if (error.retry_after.count() > 0) r.set_header("Retry-After", std::to_string(error.retry_after.count()));
  return r;
}

std::string wait_text(std::chrono::seconds wait) {
  // A wait of zero or less is told as 1 saniye.
  const long long s = std::max<long long>(1, wait.count());
  if (s < 60) return std::to_string(s) + " saniye";
  // Minutes rounded up, so that the wait told is never too short.
  const long long minutes = (s + 59) / 60;
  // 61 s gives (61 + 59) / 60 = 2 dakika; 3541 s rounds up to 60 minutes and so goes on to become
  // 1 saat.
  if (minutes < 60) return std::to_string(minutes) + " dakika";
  const long long hours = minutes / 60;
  const long long rest = minutes % 60;
  // 20040 s is 334 minutes, told as 5 saat 34 dakika; 7200 s leaves no rest and is told as 2 saat.
  return std::to_string(hours) + " saat" + (rest > 0 ? " " + std::to_string(rest) + " dakika" : "");
}

ApiError too_often(std::chrono::seconds wait) {
  ApiError e(429, "cok_sik", "Çok sık denendi; " + wait_text(wait) + " sonra yeniden dene.");
  e.retry_after = wait;
  return e;
}

http::Response status_response(int status) {
  switch (status) {
    case 400: return error_response(400, "gecersiz_istek", texts::kBadRequest);
    case 401: return error_response(401, "oturum_gerekli", texts::kSignInNeeded);
    case 403: return error_response(403, "yetki_yok", texts::kForbidden);
    case 404: return error_response(404, "bulunamadi", "Böyle bir adres yok.");
    case 405: return error_response(405, "yontem_yok", "Bu adreste bu yöntem kullanılamaz.");
    case 411: return error_response(411, "uzunluk_gerekli", "İstek gövdesinin uzunluğu belirtilmeli.");
    case 413: return error_response(413, "govde_buyuk", "İstek gövdesi çok büyük.");
    case 414: return error_response(414, "adres_uzun", "İstek adresi çok uzun.");
    case 431: return error_response(431, "baslik_buyuk", "İstek başlıkları çok büyük.");
    case 415: return error_response(415, "json_gerekli", "İstek gövdesi JSON olmalı.");
    case 417: return error_response(417, "beklenti_yok", "Bu beklenti karşılanamaz.");
    case 429: return error_response(429, "cok_sik", texts::kTooOften);
    case 503: return error_response(503, "sunucu_mesgul", texts::kUnavailable);
    case 505: return error_response(505, "surum_yok", "Bu HTTP sürümü desteklenmiyor.");
    // A status without a case, 409 included, is sent as 500 and not under its own number.
    default: return error_response(500, "sunucu_hatasi", texts::kInternal);
  }
}

void throw_bad_request(std::string message) { throw ApiError(400, "gecersiz_istek", std::move(message)); }
void throw_forbidden(std::string message) { throw ApiError(403, "yetki_yok", std::move(message)); }
void throw_conflict(std::string message) { throw ApiError(409, "cakisma", std::move(message)); }

}  // namespace pelko::server
