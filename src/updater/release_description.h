// The release description served at the update endpoint:
//   {"version": "0.2.4", "notes": "…", "pub_date": "<RFC 3339>",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<base64 of the .minisig text>"}}}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/semver.h"
#include "updater/update_result.h"

namespace pelko::updater {

struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // the package for this platform
  std::string signature;  // base64 of its minisign signature file
  nlohmann::json raw;     // the description as received
};

// Reads a description. Returns no release when the offered version is not
// above `running` (equal or older versions are never installed); fails when the
// text is not a description or offers a newer version without a package for
// `platform`.
Outcome<std::optional<Release>> read_release_description(std::string_view body, const SemVer& running,
                                                         const std::string& platform);

}  // namespace pelko::updater
