// A refusal with its status, a short text code and a Turkish message, as the
// clients read it: {"code": …, "message": …}. Throwing one inside a request's
// transaction rolls the transaction back.
#pragma once

#include <chrono>
#include <exception>
#include <string>
#include <string_view>

#include "http/http_message.h"

namespace pelko::server {

struct ApiError : std::exception {
  ApiError(int s, std::string c, std::string m) : status(s), code(std::move(c)), message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }
  int status;
  std::string code;
  std::string message;
  std::chrono::seconds retry_after{0};  // sent as Retry-After when above zero
};

namespace texts {
inline constexpr const char* kBadRequest = "İstek anlaşılamadı.";
inline constexpr const char* kForbidden = "Bu işlem için yetkin yok.";
inline constexpr const char* kSignInNeeded = "Bu işlem için giriş yapmalısın.";
inline constexpr const char* kSessionInvalid = "Oturum geçersiz ya da süresi dolmuş; yeniden giriş yap.";
inline constexpr const char* kTooOften = "Çok sık denendi; biraz bekleyip yeniden dene.";
inline constexpr const char* kInvalidEmail = "E-posta adresi geçersiz.";
inline constexpr const char* kInternal = "Sunucuda beklenmeyen bir hata oldu.";
inline constexpr const char* kUnavailable = "Sunucu şu an yanıt veremiyor; biraz sonra yeniden dene.";
}  // namespace texts

http::Response error_response(int status, std::string_view code, std::string_view message);
http::Response error_response(const ApiError& error);

// The answer for a status the server gives on its own (a malformed request,
// too large, too busy, an internal failure).
http::Response status_response(int status);

// How long to wait, in words: "45 saniye", "3 dakika", "5 saat 34 dakika".
std::string wait_text(std::chrono::seconds wait);

// 429: tried too often; the message and Retry-After say how long to wait.
ApiError too_often(std::chrono::seconds wait);

[[noreturn]] void throw_bad_request(std::string message = texts::kBadRequest);
[[noreturn]] void throw_forbidden(std::string message = texts::kForbidden);
[[noreturn]] void throw_conflict(std::string message);

}  // namespace pelko::server
