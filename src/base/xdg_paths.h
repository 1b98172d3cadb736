// The user's folders by the XDG base-directory convention, and the one name
// the program keeps its files under in each of them.
#pragma once

#include <filesystem>
#include <string_view>

namespace pelko {

// The folder name of the program's data, configuration and web view files.
inline constexpr std::string_view kAppIdentifier = "app.tesmaron.desktop";

enum class XdgBase {
  data,    // $XDG_DATA_HOME, else <home>/.local/share
  config,  // $XDG_CONFIG_HOME, else <home>/.config
  cache,   // $XDG_CACHE_HOME, else <home>/.cache
};

// $HOME when it names an absolute folder; empty otherwise.
std::filesystem::path home_from_environment();

// $HOME when it names an absolute folder, else the home folder of this user
// in the account database; empty when neither gives one.
std::filesystem::path home_folder();

// The base folder: the variable when it holds an absolute path (a relative or
// empty value is ignored, as the convention says), else its default under
// `home`; empty when the variable does not apply and `home` is empty.
std::filesystem::path xdg_base_folder(XdgBase base, const std::filesystem::path& home);

}  // namespace pelko
