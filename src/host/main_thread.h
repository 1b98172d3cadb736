// Moving work onto the GTK main thread.
#pragma once

#include <functional>

namespace pelko::host {

// Runs `fn` on the main loop's thread: at once when called there, else from
// the loop as soon as it is idle. Work queued after the loop has stopped for
// good never runs.
void run_on_main(std::function<void()> fn);

}  // namespace pelko::host
