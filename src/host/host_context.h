// Everything compiled into the program, gathered once at start-up.
#pragma once

#include <functional>
#include <string_view>

#include "assets/asset_table.h"
#include "base/semver.h"
#include "host/app_config.h"

namespace pelko::host {

struct HostContext {
  SemVer version;
  WindowRecord window;
  const assets::AssetTable* assets = nullptr;
};

// Builds the context over `assets`. Throws std::invalid_argument only when a
// compiled-in value is malformed (the version is not a semantic version),
// which ends the start-up.
HostContext build_app_context(const assets::AssetTable& assets);

// Runs `build` on a thread of its own with an 8 MiB stack and returns what it
// built. Ends the process with status 101 when the thread cannot be created
// or `build` fails.
HostContext build_on_context_thread(const std::function<HostContext()>& build);

}  // namespace pelko::host
