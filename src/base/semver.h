// Semantic version numbers ("1.4.0", "2.0.0-rc.1+build.5") and their order.
// An update is offered only for a version above the running one, so that a
// stale or replayed release description can never roll the program back.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; build metadata is dropped
};

// Parses the strict form: no leading "v", no leading zeros, no empty parts.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence order; build metadata does not take part.
std::strong_ordering compare_semver(const SemVer& a, const SemVer& b);

// True when `offered` is strictly newer than `running`.
bool is_newer(const SemVer& offered, const SemVer& running);

}  // namespace pelko
