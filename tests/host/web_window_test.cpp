// The window's web view against a small page, on each paint path: replies
// from worker threads, progress events, the content-security policy, a module
// preloaded and then loaded on demand, and a page that stays home and is told
// how the window paints. The window carries the icon the desktop entry names.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/file_dialog.h"
#include "host/web_window.h"

namespace pelko::assets {
const AssetTable& fixture_window_assets();
}

#include "support/temp_dir.h"

namespace {

using namespace pelko::commands;
using namespace pelko::host;
using nlohmann::json;
using pelko::testing::TempDir;
namespace fs = std::filesystem;

// Answers like the real dispatcher does: later, from other threads.
struct ScriptedDispatcher : CommandDispatcher {
  json report;
  json still_here;
  std::vector<std::thread> threads;

  void dispatch(const Caller& caller, std::string name, json args, ReplyFn reply) override {
    if (name == "report") {
      report = args;
      return reply(Reply::value("null"));
    }
    if (name == "still-here") {
      still_here = args;
      reply(Reply::value("null"));
      return gtk_main_quit();
    }
    threads.emplace_back([caller, name, args, reply] {
      if (name == "progress") {
        caller.send_event(7, "not json; alert(1)");
        caller.send_event(7, R"({"event":"Progress","data":{"chunkLength":5}})");
      }
      reply(Reply::value(name == "echo" ? args.dump() : "null"));
    });
  }
  ~ScriptedDispatcher() override {
    for (auto& t : threads) t.join();
  }
};

// The value of the desktop entry's Icon= line.
std::string desktop_entry_icon() {
  std::ifstream entry(PELKO_DESKTOP_ENTRY);
  for (std::string line; std::getline(entry, line);)
    if (line.rfind("Icon=", 0) == 0) return line.substr(5);
  return "(no Icon= line in " PELKO_DESKTOP_ENTRY ")";
}

}  // namespace

// The path by name in a test's report.
namespace pelko::host {
void PrintTo(PaintPath path, std::ostream* os) { *os << (path == PaintPath::Cpu ? "Cpu" : "Gpu"); }
}  // namespace pelko::host

namespace {

// Each paint path, forced as a user forces it (each test runs in a process
// of its own, so the GL settings of the CPU path reach no other test).
class WebWindowOnEachPath : public ::testing::TestWithParam<PaintPath> {};

TEST_P(WebWindowOnEachPath, CarriesCommandsAndEventsUnderThePolicy) {
  const bool cpu = GetParam() == PaintPath::Cpu;
  for (const char* set_by_the_path : {"GDK_GL", "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_WEB_RENDER_DEVICE_FILE"}) {
    ::unsetenv(set_by_the_path);
  }
  ::setenv("PELKO_PAINT", cpu ? "cpu" : "gpu", 1);
  ASSERT_EQ(prepare_paint_path().path, GetParam());
  EXPECT_EQ(g_getenv("GDK_GL") != nullptr, cpu) << "GTK is kept off OpenGL on the CPU path only";
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  TempDir tmp("pelko-window");
  ScriptedDispatcher dispatcher;
  PageChannel channel{FrameworkCommands(FrameworkServices{})};
  channel.set_dispatcher(&dispatcher);
  {
    WebWindow window(
        {tmp.path() / "data", tmp.path() / "cache"}, pelko::assets::fixture_window_assets(), channel, [] {},
        GetParam());
    const char* icon = gtk_window_get_icon_name(window.gtk_window());
    EXPECT_EQ(icon ? std::string(icon) : "(none)", desktop_entry_icon());
    window.load_start_page();
    const guint timeout = g_timeout_add_seconds(
        30, [](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
    gtk_main();
    g_source_remove(timeout);
  }

  const json& r = dispatcher.report;
  ASSERT_FALSE(r.is_null()) << "the page never reported";
  EXPECT_EQ(r["secure"], true);
  EXPECT_EQ(r["evalBlocked"], true);
  EXPECT_EQ(r["preloaded"], true);
  EXPECT_EQ(r["chunk"], "yüklendi");
  EXPECT_EQ(r["echo"], (json{{"ok", true}, {"value", {{"n", 1}, {"text", "çğış"}}}}));
  EXPECT_EQ(r["refused"], (json{{"ok", false}, {"error", "Command plugin:process|exit not allowed by ACL"}}));
  EXPECT_EQ(r["progress"], (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(r["events"], json::parse(R"([{"id":7,"message":{"event":"Progress","data":{"chunkLength":5}}}])"));
  EXPECT_EQ(r["popup"], nullptr);
  // The page stayed home, and its address told it when the window paints on the CPU.
  EXPECT_EQ(dispatcher.still_here,
            (json{{"url", cpu ? "pelko://localhost/index.html?cizim=islemci" : "pelko://localhost/index.html"}}));
}

INSTANTIATE_TEST_SUITE_P(Paths, WebWindowOnEachPath, ::testing::Values(PaintPath::Cpu, PaintPath::Gpu),
                         [](const auto& path) { return path.param == PaintPath::Cpu ? "Cpu" : "Gpu"; });

TEST(FileDialog, ExtensionFiltersMatchAnyLetterCase) {
  EXPECT_EQ(any_case_pattern("tmb"), "*.[tT][mM][bB]");
  EXPECT_EQ(any_case_pattern("mp3"), "*.[mM][pP]3");
}

}  // namespace
