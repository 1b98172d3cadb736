// Checks a file path the user chose in the page before a command touches the
// file system with it, and gives the exact path to use instead of the text.
//
// User files stay out of the data folder; reading from the data folder is
// allowed only from its backup folder "yedekler". Paths must be absolute,
// local (not on a network share) and carry the expected extension. Callers use
// only the returned path. Refusals are `path_not_allowed`; a path the file
// system cannot resolve is `io`. The path text never goes into a message.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/result.h"

namespace pelko::commands {

enum class PathMode { writing, reading };

// Whether a folder lives on a network file system (NFS, SMB/CIFS); `io` when
// the file system cannot tell.
using NetworkShareProbe = std::function<Result<bool>(const std::filesystem::path& folder)>;

// The probe the program uses: the file-system type reported by statfs.
Result<bool> is_network_share(const std::filesystem::path& folder);

// `extension` is the expected extension, lower case, without the dot ("tmb",
// "csv"); it also matches other ASCII case spellings.
//
// Writing: the result is the canonical parent folder joined with the file
// name as typed; whether a file of that name exists is left to the caller.
// Reading: the result is the canonical path of an existing regular file.
Result<std::filesystem::path> check_user_path(std::string_view text, const std::filesystem::path& data_dir,
                                                     PathMode mode, std::string_view extension,
                                                     const NetworkShareProbe& network_share = is_network_share);

}  // namespace pelko::commands
