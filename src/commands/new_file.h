// Writing a file the user named, as a new file only.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace pelko::commands {

// Creates `path` as a new file and writes `bytes` to it exactly as given.
// Whatever is already at that name (a file, a folder, a link, even a dangling
// one) is left alone: `already_exists`. Any other failure is `io`; a file this
// call created is then removed again, so no truncated file stays under the
// name. The file is closed without a flush to disk beyond the close.
Status write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace pelko::commands
