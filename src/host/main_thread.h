// Moving work onto the GTK main thread.
#pragma once

#include <functional>

namespace pelko::host {

// Runs `fn` on the main loop's thread: at once when called from inside the
// running loop, else queued for the loop's next turn. Work queued after the
// loop has stopped for good never runs, so it never runs on another thread.
void run_on_main(std::function<void()> fn);

}  // namespace pelko::host
