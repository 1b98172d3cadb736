// Reads the head of an HTTP/1.x request (request line and header fields) from
// the bytes received so far, strictly: CRLF line ends, no folded lines, no
// blank before a colon, no control characters in values. A head the server
// cannot read one way only is refused rather than guessed at, so that no
// proxy in front of it can read the same bytes as a different request.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "http/http_message.h"

namespace pelko::http {

struct HeadResult {
  enum Kind { incomplete, complete, bad } kind = incomplete;
  std::size_t consumed = 0;  // bytes of the head, when complete
  int status = 0;            // the refusal's status, when bad
};

// Fills method, target, path, query, minor_version and headers of `out`.
HeadResult parse_request_head(std::string_view buffer, Request& out);

struct BodyFraming {
  std::size_t length = 0;
  int status = 0;  // non-zero: refuse with this status
};

// The body length the head announces: Content-Length only (a request body
// sent in chunks is refused with 411), one value, digits only.
BodyFraming body_framing(const Request& head);

// Whether the connection stays open after this request's answer.
bool wants_keep_alive(const Request& head);

// "100-continue" was asked for: nullopt when there is no Expect header,
// true for 100-continue, false for an expectation the server cannot meet.
std::optional<bool> expects_continue(const Request& head);

}  // namespace pelko::http
