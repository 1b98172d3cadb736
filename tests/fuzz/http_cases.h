// Requests for the HTTP fuzzer: well-formed requests to the backend's routes,
// mutations that a strict server must refuse (each names the flaw it plants),
// and blind byte mutations whose fate is unknown.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelko::fuzz {

using Rng = std::mt19937_64;

struct RequestParts {
  std::string method;
  std::string target;
  std::string version = "HTTP/1.1";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Content-Length from the body, unless a mutation writes its own.
  bool automatic_length = true;
  std::string line_end = "\r\n";
  std::string render() const;
};

// Where a strict server turns the request away: its head cannot be read,
// its body's framing is refused, or the server refuses what it asks for.
enum class Refusal { none, head, framing, server };

struct Case {
  std::string bytes;
  Refusal refusal = Refusal::none;  // none: may be answered or refused
  std::string what;                 // the mutation, for a failure report
};

inline constexpr std::string_view kFuzzApiKey = "fuzz-publishable-key-0123456789abcdef";

// Well-formed requests that keep the connection open, one per route.
std::vector<RequestParts> seed_requests();

// A copy of `seed` with one flaw that must make the server refuse it.
Case refused_case(RequestParts seed, Rng& rng);

// A well-formed request to the same route whose query and body are changed:
// odd filters and operators, invalid UTF-8, NUL bytes, deep nesting, huge
// numbers. The head stays readable, so the route's own parsers see it.
Case content_case(RequestParts seed, Rng& rng);

// `bytes` with a few random byte-level changes (flips, inserted delimiters,
// cuts, duplicated ranges, a splice with `other`).
Case blind_case(std::string bytes, const std::string& other, Rng& rng);

// The bytes with control and non-ASCII bytes escaped, cut to `max` bytes.
std::string printable(std::string_view bytes, std::size_t max = 600);

}  // namespace pelko::fuzz
