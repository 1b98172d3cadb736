/*
 * Passes the program's arguments to run, which ends the process.
 */
#include "host/startup.h"

namespace pelko::host {

[[noreturn]] void desktop_main(int argc, char** argv) { run(argc, argv); }

}  // namespace pelko::host

int main(int argc, char** argv) { pelko::host::desktop_main(argc, argv); }
