/*
 * Parses version texts strictly and orders the results by precedence. The parser peels the text
 * from the right: build metadata after the first plus sign, then the pre-release after the first
 * dash, then exactly three numbers. Comparison relies on what parsing has enforced, above all that
 * numeric identifiers have no leading zeros, so a SemVer filled in by hand must keep that rule
 * too.
 */
#include "base/semver.h"

#include <algorithm>
#include <charconv>

namespace pelko {
namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

std::optional<std::uint64_t> parse_number(std::string_view s) {
  // A lone "0" passes, while "01" and an empty part are refused.
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number above 18446744073709551615 does not fit 64 bits; from_chars reports that and the
  // whole version is refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Empty parts are kept so that callers can reject them: "1..2" gives "1", "" and "2", and an empty
// text gives one empty part. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool a_num = is_digits(a), b_num = is_digits(b);
  if (a_num && b_num) {
    // Numeric identifiers carry no leading zeros, so length decides first.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // With equal lengths, text order of digits is numeric order. Working on text also means that
    // identifiers too long for 64 bits still compare correctly.
    return a.compare(b) <=> 0;
  }
  // A numeric identifier ranks below an alphanumeric one, so "1.0.0-1" comes before "1.0.0-alpha".
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  std::string_view rest = text;
  // Build metadata has to go first because it may contain dashes: in "1.0.0+a-b" the dash would
  // otherwise start a pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    for (auto part : split(rest.substr(plus + 1), '.'))
      if (!is_identifier(part)) return std::nullopt;
    rest = rest.substr(0, plus);
  }
  std::vector<std::string> prerelease;
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    for (auto part : split(rest.substr(dash + 1), '.')) {
      // The leading-zero rule covers purely numeric identifiers only: "rc.01" is refused, "rc.0a"
      // is accepted.
      if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part[0] == '0')) return std::nullopt;
      prerelease.emplace_back(part);
    }
    rest = rest.substr(0, dash);
  }
  auto core = split(rest, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = parse_number(core[0]), minor = parse_number(core[1]), patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  return SemVer{*major, *minor, *patch, std::move(prerelease)};
}

std::strong_ordering compare_semver(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A pre-release comes before its release.
  if (a.prerelease.empty() || b.prerelease.empty())
    return a.prerelease.empty() <=> b.prerelease.empty();
  std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  // When all shared identifiers are equal, the longer list ranks higher: "1.0.0-rc" comes before
  // "1.0.0-rc.1".
  return a.prerelease.size() <=> b.prerelease.size();
}

bool is_newer(const SemVer& offered, const SemVer& running) {
  return compare_semver(offered, running) > 0;
}

}  // namespace pelko
