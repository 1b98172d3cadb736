// The real program under a display, with a home of its own: the window
// opens, the embedded page loads and opens the vault through the command
// channel, the web view's own files stay out of the vault's folder, the
// window's process, which draws on the CPU, never loads a GL driver, and the
// desktop is told when the window is up (the desktop entry asks for that
// with StartupNotify=true). Its own options answer without a display and
// touch no file.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelko::testing::TempDir;

const fs::path kProgram = fs::path(PELKO_BINARY_DIR) / "bin" / "pelko";

std::string read_file(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program as a child with exactly `env` and `args`; its error output
// goes to a file, and its standard output too when `out` names one.
struct Program {
  pid_t pid = -1;
  fs::path stderr_file;

  Program(const std::vector<std::string>& env, fs::path err, std::vector<std::string> args = {},
          const fs::path& out = "/dev/null")
      : stderr_file(std::move(err)) {
    pid = fork();
    if (pid == 0) {
      int fd = open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 2);
      int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out_fd, 1);
      std::vector<char*> envp;
      for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
      envp.push_back(nullptr);
      std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execve(kProgram.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  // Exit status, or -1 when it is still running after `limit`.
  int wait_exit(std::chrono::seconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
  std::string error_output() const { return read_file(stderr_file); }
  ~Program() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      if (wait_exit(10s) == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    }
  }
};

std::vector<std::string> env_for(const fs::path& root, bool with_display = true, bool with_home = true) {
  std::vector<std::string> env{"PATH=/usr/bin:/bin", "NO_AT_BRIDGE=1"};
  if (with_home) {
    env.push_back("HOME=" + (root / "home").string());
    env.push_back("XDG_DATA_HOME=" + (root / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (root / "cache").string());
    env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
  }
  if (const char* d = std::getenv("DISPLAY"); d && with_display) env.push_back(std::string("DISPLAY=") + d);
  if (const char* x = std::getenv("XAUTHORITY"); x) env.push_back(std::string("XAUTHORITY=") + x);
  return env;
}

std::set<std::string> names_below(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

// The shared objects a process has mapped whose path contains one of `parts`.
std::vector<std::string> mapped_matching(pid_t pid, const std::vector<std::string>& parts) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> found;
  for (std::string line; std::getline(maps, line);) {
    for (const std::string& part : parts)
      if (line.find(part) != std::string::npos) found.insert(line.substr(line.find('/')));
  }
  return {found.begin(), found.end()};
}

TEST(Smoke, PageOpensTheVaultThroughTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  TempDir tmp("pelko-smoke");
  for (const char* d : {"home", "data", "cache", "config"}) fs::create_directories(tmp.path() / d);

  Program program(env_for(tmp.path()), tmp.path() / "stderr.txt");
  const fs::path vault = tmp.path() / "data" / "app.tesmaron.desktop";
  const fs::path webview = tmp.path() / "data" / "app.tesmaron.desktop.webview";
  const std::vector<std::string> vault_files{"tesmaron.lock", "keys.json", "tesmaron.db"};
  auto all_present = [&] {
    for (const auto& f : vault_files)
      if (!fs::exists(vault / f)) return false;
    return fs::exists(webview);
  };
  for (auto end = std::chrono::steady_clock::now() + 30s; !all_present() && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);

  for (const auto& f : vault_files) EXPECT_TRUE(fs::exists(vault / f)) << f << "\n" << program.error_output();
  ASSERT_TRUE(fs::is_directory(webview));
  EXPECT_EQ(program.wait_exit(0s), -1) << "the program ended early\n" << program.error_output();
  // The page has run, so the web process was started: that is when WebKit
  // would have brought Mesa into this process.
  for (const std::string& driver : mapped_matching(program.pid, {"libEGL_mesa", "libGLX_mesa", "_dri.so", "libgallium"}))
    ADD_FAILURE() << "the window's process loaded " << driver;

  const std::set<std::string> web_names = names_below(webview);
  EXPECT_FALSE(web_names.empty());
  for (const std::string& name : names_below(vault))
    EXPECT_FALSE(web_names.count(name)) << name << " of the web view's storage is in the data folder";
}

// The texts of the startup-notification protocol that reach the root window
// of the display: each is sent in pieces of 20 bytes, a message of type
// _NET_STARTUP_INFO_BEGIN and then _NET_STARTUP_INFO ones, from a window
// of the sender's, until a NUL.
class StartupNotifications {
 public:
  StartupNotifications() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    begin_ = XInternAtom(display_, "_NET_STARTUP_INFO_BEGIN", False);
    more_ = XInternAtom(display_, "_NET_STARTUP_INFO", False);
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    XSync(display_, False);
  }
  ~StartupNotifications() {
    if (display_) XCloseDisplay(display_);
  }
  // True once a whole text that starts with `start` and holds `part` has
  // come, within `limit`.
  bool wait_for(const std::string& start, const std::string& part, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (display_) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != ClientMessage || event.xclient.format != 8) continue;
        const Atom type = event.xclient.message_type;
        if (type != begin_ && type != more_) continue;
        std::string& text = partial_[event.xclient.window];
        if (type == begin_) text.clear();
        const char* bytes = event.xclient.data.b;
        const auto length = std::find(bytes, bytes + 20, '\0') - bytes;
        text.append(bytes, static_cast<std::size_t>(length));
        if (length < 20 && text.rfind(start, 0) == 0 && text.find(part) != std::string::npos) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      poll(&ready, 1, static_cast<int>(left.count()));
    }
    return false;
  }

 private:
  Display* display_;
  Atom begin_ = None, more_ = None;
  std::map<Window, std::string> partial_;
};

TEST(Smoke, TheWindowTellsTheDesktopItsStartIsComplete) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  TempDir tmp("pelko-smoke");
  for (const char* d : {"home", "data", "cache", "config"}) fs::create_directories(tmp.path() / d);
  StartupNotifications notifications;
  // What a launcher sets when it starts the program from its desktop entry.
  const std::string id = "pelko-smoke-" + std::to_string(getpid()) + "_TIME0";
  std::vector<std::string> env = env_for(tmp.path());
  env.push_back("DESKTOP_STARTUP_ID=" + id);
  Program program(env, tmp.path() / "stderr.txt");
  EXPECT_TRUE(notifications.wait_for("remove: ", id, 30s))
      << "no end of the start was announced for " << id << "\n" << program.error_output();
}

TEST(Smoke, StartUpFailuresEndWithStatus101) {
  TempDir tmp("pelko-smoke");
  {
    Program no_display(env_for(tmp.path(), /*with_display=*/false), tmp.path() / "e1.txt");
    EXPECT_EQ(no_display.wait_exit(30s), 101);
    EXPECT_EQ(no_display.error_output(),
              "pelko: pencere açılamadı: ekrana bağlanılamadı (masaüstü oturumunda DISPLAY ya da WAYLAND_DISPLAY "
              "tanımlı olmalı).\n");
  }
  if (!std::getenv("DISPLAY")) return;
  Program no_home(env_for(tmp.path(), /*with_display=*/true, /*with_home=*/false), tmp.path() / "e2.txt");
  EXPECT_EQ(no_home.wait_exit(30s), 101);
  EXPECT_NE(no_home.error_output().find("Failed to setup app: unknown path"), std::string::npos)
      << no_home.error_output();
}

TEST(Smoke, OwnOptionsAnswerWithoutADisplayAndTouchNoFile) {
  struct Case {
    std::string arg;
    std::string output_start;
  };
  const Case cases[] = {
      {"--version", "pelko " PELKO_VERSION "\n"},
      {"--help", "Kullanım: pelko"},
      {"-h", "Kullanım: pelko"},
  };
  for (const Case& c : cases) {
    TempDir tmp("pelko-smoke");
    const fs::path root = tmp.path() / "root";
    for (const char* d : {"home", "data", "cache", "config"}) fs::create_directories(root / d);
    Program program(env_for(root, /*with_display=*/false), tmp.path() / "err.txt", {c.arg}, tmp.path() / "out.txt");
    EXPECT_EQ(program.wait_exit(30s), 0) << c.arg << "\n" << program.error_output();
    const std::string out = read_file(tmp.path() / "out.txt");
    EXPECT_EQ(out.rfind(c.output_start, 0), 0u) << c.arg << " printed: " << out;
    EXPECT_EQ(program.error_output(), "") << c.arg;
    EXPECT_EQ(names_below(root), (std::set<std::string>{"home", "data", "cache", "config"})) << c.arg;
  }
}

}  // namespace
