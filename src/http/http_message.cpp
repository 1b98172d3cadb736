/*
 * Keeps request headers and turns a response into the bytes of an HTTP/1.1 answer. Headers stay in
 * the order they were added, duplicates included, and are looked up by a linear scan. serialize
 * takes the status line and headers from serialize_head, then appends the body. The only state
 * kept between calls is the date text, one copy per thread.
 */
#include "http/http_message.h"

#include <chrono>
#include <cstdio>

namespace pelko::http {

void Headers::add(std::string name, std::string value) { items_.push_back({std::move(name), std::move(value)}); }

// The pointer leads into the list itself, so a later add, which may move the items, can leave it
// dangling.
const std::string* Headers::find(std::string_view name) const {
  for (const auto& h : items_) {
    if (h.name == name) return &h.value;
  }
  return nullptr;
}

std::size_t Headers::count(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& h : items_) n += h.name == name ? 1 : 0;
  return n;
}

// Names are compared byte for byte: "ETag" and "etag" would become two headers. A replaced header
// keeps its place.
void Response::set_header(std::string name, std::string value) {
  for (auto& h : headers) {
    if (h.first == name) {
      h.second = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

std::string http_date(std::time_t time) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  // tm_year counts from 1900 and tm_mon from 0, so 94 and 10 give "1994" and "Nov". With a
  // four-digit year the text is 29 characters, which fits with its closing null.
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

namespace {

// The Date of this second, written once a second per thread.
const std::string& date_now() {
  thread_local std::time_t written = -1;
  thread_local std::string text;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  if (now != written) {
    text = http_date(now);
    written = now;
  }
  return text;
}

}  // namespace

std::string serialize_head(const Response& response, bool close) {
  std::string out;
  out.reserve(256);
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += reason_phrase(response.status);
  out += "\r\nDate: ";
  out += date_now();
  out += "\r\n";
  const bool bodyless = response.status == 204 || response.status == 304;
  if (!bodyless) {
    if (!response.content_type.empty()) {
      out += "Content-Type: ";
      out += response.content_type;
      out += "\r\n";
    }
    out += "Content-Length: ";
    // An empty body still gets "Content-Length: 0"; without it a client would read on until the
    // connection closes.
    out += std::to_string(response.body.size());
    out += "\r\n";
  }
  for (const auto& [name, value] : response.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  // Follows the argument alone; response.close is not looked at here, so the caller has to pass it
  // on.
  if (close) out += "Connection: close\r\n";
  out += "\r\n";
  return out;
}

std::string serialize(const Response& response, bool close) {
  std::string out = serialize_head(response, close);
  // Must name the same statuses as serialize_head: body bytes sent without a length would be read
  // as the start of the next answer.
  if (response.status != 204 && response.status != 304) out += response.body;
  return out;
}

}  // namespace pelko::http
