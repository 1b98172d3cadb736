/*
 * Builds the fuzzer's HTTP requests in two stages: a request is first held as separate parts, then
 * flattened to bytes by render(). Seeds go through one of two part-level mutators before
 * rendering, one planting a named flaw and one altering query and body, while the blind mutator
 * works on bytes already rendered. Each mutator returns the bytes, the refusal the caller may
 * insist on, and a text of what was done. Every random choice is drawn from the caller's
 * generator, so replaying a round depends on the number and order of draws staying the same.
 */
#include "fuzz/http_cases.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pelko::fuzz {
namespace {

// Accepts a braced list as well as a named array. With a braced list the returned reference points
// into a temporary, so callers must copy or use the element within the same full expression.
template <typename T, std::size_t N>
const T& pick(const T (&items)[N], Rng& rng) {
  return items[rng() % N];
}

// Yields 0 to n - 1, or 0 without drawing when n is 0. Callers wanting an insertion point pass
// size + 1, so that the end counts as a position too.
std::size_t below(std::size_t n, Rng& rng) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); }

// Encodes the body as a single chunk plus the terminating one: "abc" becomes
// "3\r\nabc\r\n0\r\n\r\n". An empty body needs its own branch, because a zero-size chunk already
// ends the message and a second one would be stray bytes after it.
std::string chunked(const std::string& body) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", body.size());
  return body.empty() ? "0\r\n\r\n" : size + body + "\r\n0\r\n\r\n";
}

// Somewhere among the others: a flaw is not always in the last line.
void add_header(RequestParts& r, Rng& rng, std::string name, std::string value) {
  const auto at = r.headers.begin() + static_cast<std::ptrdiff_t>(below(r.headers.size() + 1, rng));
  r.headers.insert(at, {std::move(name), std::move(value)});
}

// The plant functions capture nothing, which is what lets lambdas convert to this plain pointer.
// The fuzzer checks head and framing refusals against the parser directly as well as over sockets;
// server refusals are only checked over sockets.
struct Flaw {
  const char* what;
  Refusal refusal;
  void (*plant)(RequestParts&, Rng&);
};

// Each entry plants one flaw for which a server that reads requests one way
// only has a single safe answer: refuse.
const Flaw kFlaws[] = {
    {"folded header line", Refusal::head,
     [](RequestParts& r, Rng& rng) { add_header(r, rng, "X-Note", pick({"a\r\n b", "a\r\n\tb", "a\r\n : b"}, rng)); }},
    {"bare LF inside a header line", Refusal::head, [](RequestParts& r, Rng& rng) { add_header(r, rng, "X-Note", "a\nb"); }},
    {"bare CR inside a header line", Refusal::head, [](RequestParts& r, Rng& rng) { add_header(r, rng, "X-Note", "a\rb"); }},
    {"bare LF line ends", Refusal::head,
     [](RequestParts& r, Rng&) { r.line_end = "\n"; }},
    {"NUL byte in a header value", Refusal::head,
     [](RequestParts& r, Rng& rng) { add_header(r, rng, "X-Note", std::string("a\0b", 3)); }},
    {"control byte in a header name", Refusal::head,
     [](RequestParts& r, Rng& rng) { add_header(r, rng, pick({std::string("X-N\x01te"), std::string("X\x7fNote"), std::string("X\0N", 3)}, rng), "a"); }},
    {"blank before the colon", Refusal::head, [](RequestParts& r, Rng& rng) {
       add_header(r, rng, pick({"Content-Length ", "Host\t", "X-Note "}, rng), "1");
     }},
    {"no Host", Refusal::head,
     [](RequestParts& r, Rng&) {
       r.version = "HTTP/1.1";  // HTTP/1.0 may leave it out
       std::erase_if(r.headers, [](const auto& h) { return h.first == "Host"; });
     }},
    {"two Hosts", Refusal::head,
     [](RequestParts& r, Rng& rng) {
       // The HTTP/1.0 seed carries no Host, so one is supplied first; otherwise the header added
       // below would be the only one and the request would have no flaw. The lower-case name also
       // requires the reader to match names without regard to case.
       if (std::none_of(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Host"; })) {
         r.headers.push_back({"Host", "h"});
       }
       add_header(r, rng, "host", pick({"h", "other.test"}, rng));
     }},
    {"unknown version", Refusal::head,
     [](RequestParts& r, Rng& rng) {
       r.version = pick({"HTTP/1.2", "HTTP/2.0", "HTTP/0.9", "http/1.1", "HTTP/1.01", "HTTP/11", "HTTP/1.1 ", "HTTP/"}, rng);
     }},
    {"blanks in the request line", Refusal::head,
     [](RequestParts& r, Rng& rng) {
       const int how = static_cast<int>(rng() % 3);
       if (how == 0) r.target = " " + r.target;
       if (how == 1) r.method = " " + r.method;
       if (how == 2) r.target += "\t";
     }},
    {"target not in origin form", Refusal::head,
     [](RequestParts& r, Rng& rng) { r.target = pick({"*", "http://h/giris", "giris", "/a b"}, rng); }},
    {"invalid UTF-8 or NUL in the target", Refusal::head,
     [](RequestParts& r, Rng& rng) { r.target += pick({std::string("\xc3\x28"), std::string("\xff"), std::string("\xe2\x82"), std::string("\0", 1),
                                 std::string("\x7f")},
                                rng); }},
    {"method not a token", Refusal::head,
     [](RequestParts& r, Rng& rng) { r.method = pick({"GE(T", "", "G\x01T", "P\xc3\x96ST", "GET,"}, rng); }},
    {"Transfer-Encoding", Refusal::framing,
     [](RequestParts& r, Rng& rng) {
       const std::string coding = pick({"chunked", "gzip, chunked", "identity", "Chunked", "chunked, chunked"}, rng);
       add_header(r, rng, rng() % 2 ? "Transfer-Encoding" : "transfer-encoding", coding);
       // Leaving out the first letter matches both "chunked" and "Chunked". The body is encoded
       // only when the automatic length is off; otherwise it stays plain, and "identity" leaves
       // both untouched.
       if (coding.find("hunked") != std::string::npos) {
         r.automatic_length = rng() % 2 == 0;  // with and without a Content-Length beside it
         if (!r.automatic_length) r.body = chunked(r.body);
       }
     }},
    {"two Content-Lengths", Refusal::framing,
     [](RequestParts& r, Rng& rng) {
       // With the automatic header off, exactly the two planted ones remain. The second either
       // repeats the value or gains a digit, so a 48-byte body is announced as 48 and 480;
       // agreeing duplicates must be refused as well.
       r.automatic_length = false;
       const std::string n = std::to_string(r.body.size());
       add_header(r, rng, "Content-Length", n);
       add_header(r, rng, rng() % 2 ? "content-length" : "CONTENT-LENGTH", rng() % 2 ? n : n + "0");
     }},
    {"malformed Content-Length", Refusal::framing,
     [](RequestParts& r, Rng& rng) {
       r.automatic_length = false;
       // The list mixes signs, other notations, lists, an empty value and overflow. For instance,
       // 18446744073709551616 is 2^64, which wraps to 0 in an unchecked 64-bit sum.
       add_header(r, rng, "Content-Length",
                  pick({"-1", "+5", "0x10", "5 5", "5,5", "1e3", "", "\xd9\xa1", "99999999999999999999",
                        "18446744073709551616", "-9223372036854775808", "1.0"},
                       rng));
     }},
    {"body larger than allowed", Refusal::server,
     [](RequestParts& r, Rng& rng) {
       r.automatic_length = false;
       // These are plain decimal lengths, so the framing itself is readable and the refusal has to
       // come from the size. The body is not enlarged to match.
       add_header(r, rng, "Content-Length", pick({"1000000000", "999999999999999999", "4194305", "67108864"}, rng));
     }},
    {"HEAD request", Refusal::none, [](RequestParts& r, Rng&) { r.method = "HEAD"; }},
    {"expectation the server cannot meet", Refusal::server,
     [](RequestParts& r, Rng& rng) {
       // One seed already expects 100-continue; removing it leaves the unmeetable expectation as
       // the only one.
       std::erase_if(r.headers, [](const auto& h) { return h.first == "Expect"; });
       add_header(r, rng, "Expect", pick({"100-continue-please", "200-ok", "", "100-continue, 200-ok"}, rng));
     }},
};

// Bytes that change how a request is split: line ends, separators, digits,
// bytes outside ASCII.
const char* const kDelimiters[] = {
    "\r\n", "\r\n\r\n", "\n", "\r", " ", "\t", ":", ",", "-", "0", "9", "\x00", "\x7f", "\x80", "\xff", "\xc3", "\xf0\x9f",
    "Content-Length: 3\r\n", "Transfer-Encoding: chunked\r\n", "Host: h\r\n", "Expect: 100-continue\r\n", "%00", "?",
};

// Pieces for queries (visible ASCII only, as a target must be) and bodies.
const char* const kQueryPieces[] = {
    "select=*", "&", "=", "eq.", "in.(", ")", "\"", ",", "%00", "%ff", "%", "order=", ".desc", "limit=-1",
    "limit=99999999999999999999", "or=(", "id=is.null", "*", "..", "&&", "=eq.", "on_conflict=", "columns=",
    "offset=1e9", "%22", "\\", "'", ";",
};
// Doubled backslashes send a JSON escape for the parser to decode, while entries such as \xff are
// raw bytes. Pieces are inserted as C strings, so a raw NUL could not be carried here.
const char* const kBodyPieces[] = {
    "{", "}", "[", "]", "\"", ":", ",", "null", "true", "1e999999", "-0", "123456789012345678901234567890",
    "\"\\u0000\"", "\"\\ud800\"", "\xff", "\xc3", "\xed\xa0\x80", "\"email\"", "\"token\"", "\"rol\"",
    "\"id\"", "\"kullanici\"", "\"birim\"",
};

}  // namespace

// Nothing is escaped or checked, so planted control bytes reach the wire unchanged. line_end also
// ends the blank line, which lets one field alter the whole head.
std::string RequestParts::render() const {
  std::string out = method + " " + target + " " + version + line_end;
  for (const auto& [name, value] : headers) out += name + ": " + value + line_end;
  // An empty POST or PATCH still announces length 0, whereas an empty GET or DELETE gets no
  // Content-Length. The length is taken here, after all mutations, so it matches the final body.
  if (automatic_length && (!body.empty() || method == "POST" || method == "PATCH")) {
    out += "Content-Length: " + std::to_string(body.size()) + line_end;
  }
  return out + line_end + body;
}

std::vector<RequestParts> seed_requests() {
  const std::string key(kFuzzApiKey);
  const std::vector<std::pair<std::string, std::string>> json = {{"Host", "h"}, {"apikey", key},
                                                                  {"Content-Type", "application/json"}};
  // Copies the common JSON headers on each call, so one seed's extras do not leak into the next.
  auto with = [&](std::vector<std::pair<std::string, std::string>> extra) {
    auto all = json;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  return {
      {"GET", "/giris", "HTTP/1.1", {{"Host", "h"}}, ""},
      {"GET", "/giris?token=abc&type=magiclink", "HTTP/1.0", {{"Connection", "keep-alive"}}, ""},
      {"POST", "/auth/v1/otp", "HTTP/1.1", json, R"({"email":"ayse@example.test","create_user":true})"},
      {"POST", "/auth/v1/verify", "HTTP/1.1", json, R"({"email":"ayse@example.test","token":"123456","type":"email"})"},
      {"POST", "/auth/v1/token?grant_type=refresh_token", "HTTP/1.1", json, R"({"refresh_token":"r\u00e7"})"},
      {"POST", "/auth/v1/logout", "HTTP/1.1", with({{"Authorization", "Bearer abc.def.ghi"}}), ""},
      {"GET", "/rest/v1/kayitlar?select=*&birim=eq.7d0a5d7e-5b1c-4c1e-9a51-0c7a4f2d9e11&order=guncellendi.asc&limit=50",
       "HTTP/1.1", with({{"Authorization", "Bearer abc"}, {"Accept", "application/json"}}), ""},
      {"PATCH", "/rest/v1/uyelikler?birim=eq.x&eposta=in.(\"a@b.test\",\"c@d.test\")", "HTTP/1.1",
       with({{"Prefer", "return=representation"}}), R"({"rol":"uye"})"},
      {"DELETE", "/rest/v1/eslesmeler?id=eq.1", "HTTP/1.1", with({}), ""},
      {"POST", "/rest/v1/hata_raporlari", "HTTP/1.1", with({{"Prefer", "return=minimal"}}),
       R"({"surum":"1.0.0","mesaj":"\u0130stanbul \ud83d\ude00","yigin":""})"},
      {"POST", "/rest/v1/rpc/hesabimi_sil", "HTTP/1.1", with({{"Expect", "100-continue"}}), "{}"},
      {"OPTIONS", "/rest/v1/kayitlar", "HTTP/1.1",
       {{"Host", "h"}, {"Origin", "pelko://localhost"}, {"Access-Control-Request-Method", "PATCH"},
        {"Access-Control-Request-Headers", "apikey, authorization, content-type, prefer"}},
       ""},
      {"GET", "/yok", "HTTP/1.1", {{"Host", "h"}, {"X-Note", "\xc3\xa7\xff\xfe obs-text"}}, ""},
  };
}

// Works on its own copy of the seed. The HEAD entry carries Refusal::none, so no refusal is
// demanded of it, though the stub application still reports a HEAD it is handed.
Case refused_case(RequestParts seed, Rng& rng) {
  const Flaw& flaw = pick(kFlaws, rng);
  flaw.plant(seed, rng);
  return {seed.render(), flaw.refusal, flaw.what};
}

Case content_case(RequestParts seed, Rng& rng) {
  std::string what = "content:";
  // One to four changes pile up on the same request, and each adds its name to the text even if it
  // altered nothing.
  const auto changes = 1 + rng() % 4;
  for (std::size_t i = 0; i < changes; ++i) {
    switch (rng() % 4) {
      case 0: {
        const auto q = seed.target.find('?');
        const std::size_t from = q == std::string::npos ? seed.target.size() : q + 1;
        if (q == std::string::npos) seed.target += '?';
        // For "/a?b=1" from is 3 and the size 6, so the piece lands at 3 to 6: anywhere from just
        // after the question mark to the very end.
        seed.target.insert(from + below(seed.target.size() - from + 1, rng), pick(kQueryPieces, rng));
        what += " query";
        break;
      }
      case 1:
        seed.body.insert(below(seed.body.size() + 1, rng), pick(kBodyPieces, rng));
        what += " body";
        break;
      case 2:
        // erase stops at the end of the body, so a count reaching past it just trims the tail.
        if (!seed.body.empty()) seed.body.erase(below(seed.body.size(), rng), 1 + rng() % 8);
        what += " body-cut";
        break;
      default: {
        // Nesting deep enough to overflow a recursive parser's stack.
        const std::size_t depth = rng() % 2 ? 100 + rng() % 1000 : 100000;
        seed.body = std::string(depth, rng() % 2 ? '[' : '{') + seed.body;
        what += " nesting-" + std::to_string(depth);
        break;
      }
    }
  }
  return {seed.render(), Refusal::none, what};
}

Case blind_case(std::string bytes, const std::string& other, Rng& rng) {
  std::string what = "blind:";
  const auto changes = 1 + rng() % 4;
  for (std::size_t i = 0; i < changes; ++i) {
    // Drawn afresh from the current size, so the offsets in the text refer to the bytes as they
    // stood at that step. It may equal the size, where there is no byte to flip or overwrite;
    // those cases test for it.
    const std::size_t at = below(bytes.size() + 1, rng);
    switch (rng() % 7) {
      case 0:
        if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
        what += " flip@" + std::to_string(at);
        break;
      case 1: {
        const char* d = pick(kDelimiters, rng);
        // The NUL entry reads as an empty C string and would insert nothing, so it is rebuilt with
        // an explicit length.
        const std::string insert = *d == '\0' ? std::string(1, '\0') : std::string(d);
        bytes.insert(at, insert);
        what += " insert@" + std::to_string(at);
        break;
      }
      case 2: {
        // Removes 0 to 16 bytes but no more than remain: at offset 95 of 100, at most 5.
        const auto n = below(std::min<std::size_t>(bytes.size() - std::min(at, bytes.size()), 16) + 1, rng);
        bytes.erase(std::min(at, bytes.size()), n);
        what += " erase@" + std::to_string(at);
        break;
      }
      case 3: {
        const auto n = below(std::min<std::size_t>(bytes.size() - std::min(at, bytes.size()), 64) + 1, rng);
        // substr makes a copy before the insertion, so the range is doubled in place: "abc" at 1
        // with n 2 becomes "abcbc".
        bytes.insert(at, bytes.substr(std::min(at, bytes.size()), n));
        what += " repeat@" + std::to_string(at);
        break;
      }
      case 4:
        bytes.resize(at);
        what += " cut@" + std::to_string(at);
        break;
      case 5:
        // Keeps the first part of this request and continues from a random point of the other one
        // through to its end.
        bytes = bytes.substr(0, at) + other.substr(below(other.size(), rng));
        what += " splice@" + std::to_string(at);
        break;
      default:
        if (at < bytes.size()) bytes[at] = static_cast<char>(rng());
        what += " byte@" + std::to_string(at);
        break;
    }
  }
  return {std::move(bytes), Refusal::none, what};
}

// max counts input bytes, not output: an escaped byte takes up to four characters, so the result
// can be longer than max.
std::string printable(std::string_view bytes, std::size_t max) {
  std::string out;
  for (const char c : bytes.substr(0, max)) {
    // Where char is signed, bytes from 0x80 up would be negative and print as more than two hex
    // digits without this conversion.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      // The backslash is escaped too, so a literal backslash followed by r in the data cannot be
      // mistaken for a carriage return.
      out += "\\n";
    } else if (u < 0x20 || u >= 0x7f || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  if (bytes.size() > max) out += "…(" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

}  // namespace pelko::fuzz
