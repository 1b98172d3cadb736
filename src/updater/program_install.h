// Installs a verified program file: the new bytes go to a temporary sibling
// (mode 0755), are flushed to disk and renamed over the old file, so the
// program is always either wholly old or wholly new.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "updater/update_result.h"

namespace pelko::updater {

// The file to replace: `configured` when given, else the running program's
// own file; links are followed to the real file.
Outcome<std::filesystem::path> resolve_install_target(const std::filesystem::path& configured);

// Fails with advice when this user may not replace `target`, so that nothing
// is downloaded in vain.
StepOutcome check_replaceable(const std::filesystem::path& target);

// Replaces `target` with `bytes`. On failure the target is untouched and no
// temporary file is left behind.
StepOutcome replace_program_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace pelko::updater
