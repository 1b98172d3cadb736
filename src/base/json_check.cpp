#include "base/json_check.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/utf8.h"

namespace pelko {
namespace {

using Byte = unsigned char;

bool in(Byte c, Byte low, Byte high) { return c >= low && c <= high; }

bool is_space(Byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_digit(Byte c) { return in(c, '0', '9'); }

int hex_value(Byte c) {
  if (is_digit(c)) return c - '0';
  if (in(c, 'a', 'f')) return c - 'a' + 10;
  if (in(c, 'A', 'F')) return c - 'A' + 10;
  return -1;
}

class Checker {
 public:
  explicit Checker(std::string_view text) : p_(reinterpret_cast<const Byte*>(text.data())), end_(p_ + text.size()) {}

  bool whole() {
    // The containers still open, innermost last: '[' or '{'.
    std::string open;
    for (;;) {
      // A value.
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == '[') {
        ++p_;
        skip_space();
        if (p_ != end_ && *p_ == ']') {
          ++p_;
        } else {
          open.push_back('[');
          continue;
        }
      } else if (*p_ == '{') {
        ++p_;
        skip_space();
        if (p_ != end_ && *p_ == '}') {
          ++p_;
        } else {
          if (!key()) return false;
          open.push_back('{');
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // What follows a value: the end of its container or of the text, or the next member.
      for (;;) {
        skip_space();
        if (open.empty()) return p_ == end_;
        if (p_ == end_) return false;
        const Byte c = *p_++;
        if (c == ',') {
          if (open.back() == '{' && !(skip_space(), key())) return false;
          break;
        }
        if (c != (open.back() == '[' ? ']' : '}')) return false;
        open.pop_back();
      }
    }
  }

 private:
  void skip_space() {
    while (p_ != end_ && is_space(*p_)) ++p_;
  }

  // A member's name and its colon.
  bool key() {
    if (p_ == end_ || *p_ != '"' || !string()) return false;
    skip_space();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }

  bool scalar() {
    switch (*p_) {
      case '"': return string();
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return (*p_ == '-' || is_digit(*p_)) && number();
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, refused when its value
  // as a double is infinite, as the library refuses it.
  bool number() {
    const Byte* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    const auto whole_digits = p_ - start - (*start == '-' ? 1 : 0);
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    bool exponent = false;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      exponent = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    // Below 10^300 without an exponent: finite, no need to read it.
    if (!exponent && whole_digits <= 300) return true;
    return finite(std::string(reinterpret_cast<const char*>(start), p_ - start));
  }

  // As strtod reads it in the C locale, whatever the program's locale.
  static bool finite(const std::string& token) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return std::isfinite(strtod_l(token.c_str(), nullptr, c_locale));
  }

  bool string() {
    ++p_;  // the opening quote
    while (p_ != end_) {
      const Byte c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!escape()) return false;
      } else if (c < 0x20) {
        return false;
      } else if (c < 0x80) {
        ++p_;
      } else if (!utf8_sequence()) {
        return false;
      }
    }
    return false;
  }

  bool escape() {
    ++p_;  // the backslash
    if (p_ == end_) return false;
    switch (*p_++) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': return true;
      case 'u': {
        const int unit = code_unit();
        if (unit < 0xD800 || unit > 0xDFFF) return unit >= 0;
        // A high surrogate, and an escaped low one after it.
        if (unit > 0xDBFF || end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
        p_ += 2;
        const int low = code_unit();
        return low >= 0xDC00 && low <= 0xDFFF;
      }
      default: return false;
    }
  }

  // Four hex digits; -1 when they are not.
  int code_unit() {
    if (end_ - p_ < 4) return -1;
    int unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = hex_value(*p_++);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  }

  // One UTF-8 sequence of two to four bytes, as next_scalar reads it: no
  // overlong form, no surrogate, nothing above U+10FFFF.
  bool utf8_sequence() {
    std::size_t length = 0;
    if (!next_scalar(std::string_view(reinterpret_cast<const char*>(p_), end_ - p_), length)) return false;
    p_ += length;
    return true;
  }

  const Byte* p_;
  const Byte* end_;
};

}  // namespace

// The grammar itself refuses a NUL byte anywhere (raw in a string, or where
// no token may be) and a byte-order mark (no value starts with one).
bool is_json_text(std::string_view text) { return Checker(text).whole(); }

void append_json_string(std::string& out, std::string_view text) {
  // The characters written as a backslash and a letter; the other controls as \u00XX.
  static constexpr std::string_view kShort = "\"\\\b\f\n\r\t";
  static constexpr std::string_view kShortLetters = "\"\\bfnrt";
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t plain = 0;  // where the run not yet appended starts
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<Byte>(text[k]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, plain, k - plain);
    plain = k + 1;
    out.push_back('\\');
    if (const auto at = kShort.find(static_cast<char>(c)); at != std::string_view::npos) {
      out.push_back(kShortLetters[at]);
    } else {
      out.append("u00").push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  out.append(text, plain, text.size() - plain);
  out.push_back('"');
}

}  // namespace pelko
