// The compiled-in context and the thread it is built on.
#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>

#include "host/host_context.h"

namespace {

using namespace pelko::host;

// Checks the helper that runs a builder on a thread of its own and hands back the context. The
// builder measures its stack from inside, since only the running thread can report the one it
// really got.
TEST(HostContext, BuiltOnAThreadWithAnEightMebibyteStack) {
  pelko::assets::AssetTable table{};
  std::size_t stack = 0;
  HostContext ctx = build_on_context_thread([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return build_app_context(table);
  });
  EXPECT_GE(stack, 8u * 1024 * 1024);
  // The program's compiled-in version, read into its parts.
  EXPECT_EQ(pelko::compare_semver(ctx.version, *pelko::parse_semver(kVersion)), std::strong_ordering::equal);
  EXPECT_EQ(ctx.assets, &table);
  EXPECT_EQ(ctx.window.label, "main");
}

TEST(HostContextDeathTest, FailureWhileBuildingEndsTheProcessWith101) {
  // This style starts the test program afresh for the child, which avoids forking while other
  // threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_on_context_thread([]() -> HostContext { throw std::invalid_argument("bad version text"); }),
              testing::ExitedWithCode(101), "context failed abnormally during its creation");
}

}  // namespace
