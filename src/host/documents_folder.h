// The user's Documents folder, as the desktop session names it.
#pragma once

#include <optional>
#include <string>

namespace pelko::host {

// The XDG documents folder, else $HOME/Documents; nothing without a home.
std::optional<std::string> documents_folder();

}  // namespace pelko::host
