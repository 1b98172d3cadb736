// Start-up of the desktop program, in order: the framework commands (the
// updater, process and dialog groups), the setup step and the command
// channel; the compiled-in context, built on a thread of its own; the GTK
// application; then the main loop, at whose start the window "main" opens
// and the setup step registers the vault state.
#pragma once

namespace pelko::host {

// Returns only by ending the process (or replacing it, on a restart).
[[noreturn]] void run(int argc, char** argv);

}  // namespace pelko::host
