// Handing work to the main loop's thread: replies and progress events of
// commands come from worker threads and must touch the web view only there.
#include <gtest/gtest.h>
#include <glib.h>

#include <thread>

#include "host/main_thread.h"

namespace {

using pelko::host::run_on_main;

// The test thread plays the main thread: it runs the default main context.
TEST(RunOnMain, WorkFromAnotherThreadRunsOnlyOnTheLoopsThread) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  // No loop is running: as at the end of the program, once the window closed
  // and commands in flight still reply.
  std::thread worker([&] { run_on_main([&] { ran_on = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ran_on, std::thread::id()) << "ran on the worker thread";

  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(ran_on, main_thread);
}

TEST(RunOnMain, WorkFromTheLoopsOwnThreadRunsAtOnce) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  bool ran_at_once = false;
  struct Step {
    GMainLoop* loop;
    bool* ran_at_once;
  } step{loop, &ran_at_once};
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Step*>(data);
        bool ran = false;
        run_on_main([&ran] { ran = true; });
        *s->ran_at_once = ran;
        g_main_loop_quit(s->loop);
        return G_SOURCE_REMOVE;
      },
      &step);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_TRUE(ran_at_once);
}

}  // namespace
