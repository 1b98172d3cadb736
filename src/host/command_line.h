// The program's own options. They answer on standard output and end the
// program before anything else starts: no display, no vault, no window.
// Any other argument is left to GTK (--display and the like).
#pragma once

#include <span>
#include <string>

namespace pelko::host {

enum class CommandLineAction { OpenWindow, PrintVersion, PrintHelp };

// The arguments after the program's name; "--" ends the options. Help
// wins over the version when both are asked for.
CommandLineAction read_command_line(std::span<const char* const> args);

// "pelko <version>" and a line end.
std::string version_text();
std::string help_text();

}  // namespace pelko::host
