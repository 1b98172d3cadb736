// The compiled-in context and the thread it is built on.
#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>

#include "host/host_context.h"

namespace {

using namespace pelko::host;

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
  EXPECT_EQ(ctx.version, (SemanticVersion{0, 2, 3}));
  EXPECT_EQ(ctx.assets, &table);
  EXPECT_EQ(ctx.window.label, "main");
}

TEST(HostContextDeathTest, FailureWhileBuildingEndsTheProcessWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_on_context_thread([]() -> HostContext { throw std::invalid_argument("bad version text"); }),
              testing::ExitedWithCode(101), "context failed abnormally during its creation");
}

TEST(HostContext, ParseVersion) {
  EXPECT_EQ(parse_version("0.2.3"), (SemanticVersion{0, 2, 3}));
  EXPECT_EQ(parse_version("10.0.12"), (SemanticVersion{10, 0, 12}));
  for (const char* bad : {"", "0.2", "0.2.3.4", "0.2.x", "01.2.3", "0.2.3-beta", " 0.2.3", "-1.2.3"})
    EXPECT_THROW(parse_version(bad), std::invalid_argument) << bad;
}

}  // namespace
