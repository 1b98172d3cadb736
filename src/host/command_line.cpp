/*
 * Reduces the arguments to one action and builds the version and help texts as strings; printing
 * them is left to the caller.
 */
#include "host/command_line.h"

#include <string_view>

#include "base/xdg_paths.h"
#include "host/app_config.h"

namespace pelko::host {

CommandLineAction read_command_line(std::span<const char* const> args) {
  CommandLineAction action = CommandLineAction::OpenWindow;
  for (const char* arg : args) {
    const std::string_view a(arg);
    if (a == "--") break;
    if (a == "--help" || a == "-h") return CommandLineAction::PrintHelp;
    // Only remembered, so the scan goes on: "--version --help" still gives PrintHelp, while
    // "--version -- --help" ends at "--" and gives PrintVersion.
    if (a == "--version") action = CommandLineAction::PrintVersion;
  }
  return action;
}

std::string version_text() { return "pelko " + std::string(kVersion) + "\n"; }

std::string help_text() {
  // An owning string, because + joins literals to a std::string; both folder lines below use it.
  const std::string id(kAppIdentifier);
  return "Kullanım: pelko [--version | --help]\n"
         "\n"
         "Pelko penceresini açar: kart, kredi, fatura ve borçlarınızda neyin ne\n"
         "zaman ödeneceğini gösterir.\n"
         "\n"
         "  --version   sürümü yazar ve çıkar\n"
         "  -h, --help  bu yardımı yazar ve çıkar\n"
         "\n"
         "Kasa:        $XDG_DATA_HOME/" + id + " (öntanımlı: ~/.local/share/" + id + ")\n"
         "Cihaz sırrı: $XDG_CONFIG_HOME/" + id + " (öntanımlı: ~/.config/" + id + ")\n"
         "Ayrıntılar:  man pelko\n";
}

}  // namespace pelko::host
