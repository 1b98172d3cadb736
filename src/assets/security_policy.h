// The content-security policy every page of the program is served with.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "assets/backend_origin.h"

namespace pelko::assets {

// Scripts only from the app itself, styles from itself or inline, images from
// itself or data: addresses; connections only to itself, the command channel
// (its local origin sits on the reserved name "ipc.localhost") and the hosted
// backend's origin (the build's backend address setting).
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'; "
    "connect-src 'self' ipc: http://ipc.localhost " PELKO_BACKEND_ORIGIN;

// `policy` with the given source expressions ("'sha256-…'") appended to its
// script-src directive, which must be present.
std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> hashes);

}  // namespace pelko::assets
