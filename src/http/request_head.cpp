/*
 * Turns the bytes of a request head into a Request, then answers what the server needs to know of
 * it: how long its body is, whether the connection stays open, and whether the client waits for an
 * interim answer. Parsing works on views into the buffer and copies out only the parts that pass
 * their checks. It stores field names in lower case, and the later questions look them up that
 * way, so they need a head that was parsed to completion.
 */
#include "http/request_head.h"

#include <algorithm>

namespace pelko::http {
namespace {

// ASCII ranges are spelled out so that the locale has no say; NUL and bytes above 0x7f match
// nothing.
bool is_tchar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_tchar); }

// Visible characters, blanks and tabs, and bytes of UTF-8 sequences.
bool is_field_value(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the 0x20 test without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7f);
  });
}

// Request targets: visible ASCII only.
bool is_target(std::string_view s) {
  // The leading slash rules out absolute URLs and the "*" form.
  return !s.empty() && s.front() == '/' && std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
  });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// `token` must be given in lower case, as only the list's items are lowered: "Foo, Close" has the
// token "close".
bool has_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    const auto item = trim_ows(list.substr(0, comma));
    if (lower(item) == token) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

HeadResult refuse(int status) { return {HeadResult::bad, 0, status}; }

}  // namespace

// An incomplete head leaves `out` untouched, so the call can be repeated with more bytes; a bad
// one may leave it partly filled.
HeadResult parse_request_head(std::string_view buffer, Request& out) {
  const auto end = buffer.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // A bare LF line end would never complete the head: refuse it early.
    if (buffer.find('\n') != std::string_view::npos && buffer.find("\r\n") == std::string_view::npos) {
      return refuse(400);
    }
    return {};
  }
  // Keeps the last line's CRLF, which next_line needs to find that line. For "GET / HTTP/1.1",
  // "Host: a" and the blank line, `end` is 23, this view has 25 bytes and 27 are consumed.
  std::string_view head = buffer.substr(0, end + 2);

  auto next_line = [&head]() -> std::optional<std::string_view> {
    const auto eol = head.find("\r\n");
    if (eol == std::string_view::npos) return std::nullopt;
    auto line = head.substr(0, eol);
    head.remove_prefix(eol + 2);
    return line;
  };

  auto line = next_line();
  if (!line) return refuse(400);
  // Request line: method SP target SP HTTP/1.x
  const auto sp1 = line->find(' ');
  const auto sp2 = sp1 == std::string_view::npos ? sp1 : line->find(' ', sp1 + 1);
  // Exactly two spaces are allowed; a missing first space also arrives here as npos.
  if (sp2 == std::string_view::npos || line->find(' ', sp2 + 1) != std::string_view::npos) return refuse(400);
  const auto method = line->substr(0, sp1);
  const auto target = line->substr(sp1 + 1, sp2 - sp1 - 1);
  const auto version = line->substr(sp2 + 1);
  if (!is_token(method)) return refuse(400);
  // A malformed version gets 400, while a well-shaped other one, such as "HTTP/2.0", gets 505
  // below.
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/") return refuse(400);
  if (version.substr(5) == "1.1") {
    out.minor_version = 1;
  } else if (version.substr(5) == "1.0") {
    out.minor_version = 0;
  } else {
    return refuse(505);
  }
  if (!is_target(target)) return refuse(400);
  out.method = std::string(method);
  out.target = std::string(target);
  // Only the first "?" splits: "/a?b?c" gives path "/a" and query "b?c", neither of them
  // percent-decoded.
  const auto q = target.find('?');
  out.path = std::string(target.substr(0, q));
  out.query = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));

  while (auto field = next_line()) {
    if (field->empty()) break;
    const auto colon = field->find(':');
    if (colon == std::string_view::npos) return refuse(400);
    const auto name = field->substr(0, colon);
    if (!is_token(name)) return refuse(400);  // also refuses folded lines and blanks before ":"
    const auto value = trim_ows(field->substr(colon + 1));
    if (!is_field_value(value)) return refuse(400);
    out.headers.add(lower(name), std::string(value));
  }
  // HTTP/1.1 needs exactly one Host; no version may send two, which a proxy
  // in front and this server could each read as a different host.
  const auto hosts = out.headers.count("host");
  if (hosts > 1 || (out.minor_version == 1 && hosts == 0)) return refuse(400);
  return {HeadResult::complete, end + 4, 0};
}

BodyFraming body_framing(const Request& head) {
  // Tested first, so a head that also carries Content-Length is refused and its length never used.
  if (head.headers.find("transfer-encoding")) return {0, 411};
  const auto n = head.headers.count("content-length");
  if (n == 0) return {0, 0};
  if (n > 1) return {0, 400};
  const std::string& v = *head.headers.find("content-length");
  // Eighteen digits always fit in 64 bits, so stoull below can neither overflow nor throw; signs
  // and lists such as "5, 5" fail the digit test.
  if (v.empty() || v.size() > 18 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {0, 400};
  }
  return {static_cast<std::size_t>(std::stoull(v)), 0};
}

bool wants_keep_alive(const Request& head) {
  const std::string* connection = head.headers.find("connection");
  // HTTP/1.0 closes unless asked to stay open, HTTP/1.1 the reverse.
  if (head.minor_version == 0) return connection && has_token(*connection, "keep-alive");
  return !(connection && has_token(*connection, "close"));
}

std::optional<bool> expects_continue(const Request& head) {
  const std::string* expect = head.headers.find("expect");
  if (!expect) return std::nullopt;
  // The whole value is compared, not a list, so "100-continue, x" gives false, which on_head
  // answers with 417.
  return lower(*expect) == "100-continue";
}

}  // namespace pelko::http
