// One HTTP request as the server hands it to the application, and the answer
// the application gives back. Header names are kept in lower case.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelko::http {

struct Header {
  std::string name;  // lower case
  std::string value;
};

class Headers {
 public:
  void add(std::string name, std::string value);
  // The value of the first header with this (lower-case) name, or null.
  const std::string* find(std::string_view name) const;
  std::size_t count(std::string_view name) const;
  const std::vector<Header>& all() const { return items_; }

 private:
  std::vector<Header> items_;
};

struct Request {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // the target up to "?", not decoded
  std::string query;   // after "?", not decoded
  int minor_version = 1;
  Headers headers;
  std::string body;
  std::string peer_address;  // the socket peer's IP address
  // The client the request is counted under: the peer, or the address a
  // trusted proxy forwards (see client_address.h).
  std::string client_address;
};

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;  // end the connection after this answer

  void set_header(std::string name, std::string value);
};

// "OK", "Not Found", … for the status line.
std::string_view reason_phrase(int status);

// The status line and headers of a response, with its Date. A 204 or 304
// has no body and no Content-Length; the answer to a HEAD request tells the
// length of the body it leaves out.
std::string serialize_head(const Response& response, bool close);

// The bytes of a whole response: its head, then its body.
std::string serialize(const Response& response, bool close);

// A time as the Date header gives it: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string http_date(std::time_t time);

}  // namespace pelko::http
