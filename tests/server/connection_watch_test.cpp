// The watch over database calls when the database stays stopped through
// many deadlines: each call past its deadline would send a cancel request
// from a thread of its own, and a cancel request to a stopped database
// waits for as long as the stop lasts. Threads piling up so would end at
// the service's task limit, and the server with them.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "database_relay.h"
#include "db/connection_watch.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;

std::size_t threads_of_this_process() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(ConnectionWatchTest, ADatabaseStoppedThroughManyDeadlinesHoldsOneCancelRequestPerConnection) {
  const auto cluster = test_cluster();
  if (!cluster) GTEST_SKIP() << "no PostgreSQL: set PELKO_TEST_PG";
  TestDatabase db(*cluster);
  DatabaseRelay relay(db.conninfo());
  WatchedConnection watched;
  auto connection = open_watched(relay.conninfo(), watched);
  relay.freeze();
  const std::size_t before = threads_of_this_process();

  // Call after call on the connection runs past its deadline; the cut-off
  // that follows a grace is left out here, so every call asks for a cancel.
  for (int call = 0; call < 6; ++call) {
    const auto now = SteadyClock::now();
    watched.watch(now - 1ms);
    watched.check(now, 1h);
    const auto verdict = watched.unwatch();
    EXPECT_FALSE(verdict.cancel_taken) << "call " << call;
  }
  EXPECT_LE(threads_of_this_process(), before + 1);

  // Once the database answers, the waiting cancel request is taken and its
  // thread ends.
  relay.thaw();
  const auto give_up = SteadyClock::now() + 30s;
  while (threads_of_this_process() > before && SteadyClock::now() < give_up) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(threads_of_this_process(), before);
}

}  // namespace
}  // namespace pelko::server::testing
