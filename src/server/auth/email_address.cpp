/*
 * Brings addresses to one comparable form and checks their shape. Callers normalize first and
 * validate the result, since validation refuses the surrounding blanks that normalizing strips.
 */
#include "auth/email_address.h"

#include <algorithm>

namespace pelko::server {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool allowed_char(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused as
  // controls.
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x21 || u == 0x7f) return false;  // controls and blanks
  return std::string_view("@<>()[],;:\"\\").find(c) == std::string_view::npos;
}

}  // namespace

std::string normalize_email(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool valid_email(std::string_view email) {
  if (email.size() > 254) return false;
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const auto local = email.substr(0, at);
  const auto domain = email.substr(at + 1);
  if (!std::all_of(local.begin(), local.end(), allowed_char)) return false;
  if (!std::all_of(domain.begin(), domain.end(), allowed_char)) return false;
  // The bounds leave out the first and last character: "a.b" passes, ".com" and "com." do not, and
  // an empty domain never enters the loop.
  for (std::size_t i = 1; i + 1 < domain.size(); ++i) {
    if (domain[i] == '.') return true;
  }
  return false;
}

}  // namespace pelko::server
