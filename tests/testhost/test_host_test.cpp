// Starts pelko-test-host as a child process in a temporary home and drives it
// from outside, as the browser tests do.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/raw_socket.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class TestHost {
 public:
  explicit TestHost(const fs::path& home) : home_(home) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                    "XDG_CONFIG_HOME=" + (home / "config").string()};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = PELKO_TEST_HOST;
    std::string port_flag = "--port";
    std::string port = "0";
    char* argv[] = {program.data(), port_flag.data(), port.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      throw std::runtime_error("spawn");
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[512] = {};
    if (fgets(line, sizeof line, in) != nullptr) first_line_ = line;
    // Anything more would break the one-line contract; read it after the end.
    stdout_ = in;
  }

  ~TestHost() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ != nullptr) fclose(stdout_);
  }

  const std::string& first_line() const { return first_line_; }

  // Port and token out of "http://127.0.0.1:<port>/?token=<hex>\n".
  bool parse(int& port, std::string& token) const {
    std::smatch m;
    static const std::regex form(R"(^http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64})\n$)");
    if (!std::regex_match(first_line_, m, form)) return false;
    port = std::stoi(m[1]);
    token = m[2];
    return true;
  }

  // Sends SIGTERM; the exit status, and whatever else it printed. A host that
  // has not ended after ten seconds is killed and reported as signalled.
  int terminate(std::string& more_output) {
    kill(pid_, SIGTERM);
    int status = 0;
    for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
      if (waited == 1000) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(10000);
    }
    pid_ = -1;
    char buf[256];
    while (fgets(buf, sizeof buf, stdout_) != nullptr) more_output += buf;
    return status;
  }

 private:
  fs::path home_;
  pid_t pid_ = -1;
  FILE* stdout_ = nullptr;
  std::string first_line_;
};

class TestHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<TestHost>(home_.path());
    ASSERT_TRUE(host_->parse(port_, token_)) << host_->first_line();
  }
  void TearDown() override { host_.reset(); }

  httplib::Headers own_headers() const {
    return {{"Host", "127.0.0.1:" + std::to_string(port_)}, {"X-Pelko-Token", token_}};
  }

  // Waits for the reply as long as CTest lets the test run, as the page waits
  // for its replies without a limit. The client library's default of 5 s
  // gave up on vault_create, whose key derivation (Argon2id, 64 MiB, three
  // passes) took longer while other tests kept every core busy.
  httplib::Result post(const httplib::Headers& headers, const json& body) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::minutes(10));
    return client.Post("/ipc", headers, body.dump(), "application/json");
  }

  // The envelope of one call with the right token.
  json call(const std::string& cmd, const json& args = json::object()) {
    auto res = post(own_headers(), {{"cmd", cmd}, {"args", args}});
    if (!res || res->status != 200) return nullptr;
    return json::parse(res->body);
  }

  pelko::testing::TempDir home_{"pelko-testhost"};  // outlives the host, which is ended first
  std::unique_ptr<TestHost> host_;
  int port_ = 0;
  std::string token_;
};

TEST_F(TestHostTest, RefusesCallsWithoutTheTokenOrFromAnotherOrigin) {
  const std::string own = "127.0.0.1:" + std::to_string(port_);
  struct Case {
    const char* what;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"no token", {{"Host", own}}, 403},
      {"wrong token", {{"Host", own}, {"X-Pelko-Token", std::string(64, '0')}}, 403},
      {"token prefix", {{"Host", own}, {"X-Pelko-Token", token_.substr(0, 63)}}, 403},
      {"other host", {{"Host", "localhost:" + std::to_string(port_)}, {"X-Pelko-Token", token_}}, 403},
      {"other origin", {{"Host", own}, {"X-Pelko-Token", token_}, {"Origin", "http://example.com"}}, 403},
      {"own origin", {{"Host", own}, {"X-Pelko-Token", token_}, {"Origin", "http://" + own}}, 200},
      {"no origin", {{"Host", own}, {"X-Pelko-Token", token_}}, 200},
  };
  for (const auto& c : cases) {
    auto res = post(c.headers, {{"cmd", "vault_status"}});
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
  }
}

TEST_F(TestHostTest, AnswersInTheSameEnvelopeAsTheWindow) {
  EXPECT_EQ(call("Vault_status"), json::parse(R"({"ok":false,"error":"Command Vault_status not found"})"));
  EXPECT_EQ(call("sablon_kaydet", {{"path", "/kasa.tmb"}, {"metin", "x"}})["error"]["code"], "path_not_allowed");
  auto res = post(own_headers(), json::array());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
}

// The window's permission check runs here too: a framework command outside
// the table is refused, one inside it without a service is not found.
TEST_F(TestHostTest, ChecksFrameworkCommandsAsTheWindowDoes) {
  EXPECT_EQ(call("plugin:process|exit"), json::parse(R"({"ok":false,"error":"Command plugin:process|exit not allowed by ACL"})"));
  EXPECT_EQ(call("plugin:dialog|open", {{"options", json::object()}}),
            json::parse(R"({"ok":false,"error":"Command plugin:dialog|open not found"})"));
  EXPECT_EQ(call("plugin:app|version")["ok"], true);
}

TEST_F(TestHostTest, DrivesTheRealVault) {
  EXPECT_EQ(call("vault_status"), json::parse(R"({"ok":true,"value":"new"})"));
  EXPECT_EQ(call("vault_create"), json::parse(R"({"ok":true,"value":null})"));
  EXPECT_EQ(call("vault_open"), json::parse(R"({"ok":true,"value":null})"));
  const json record = {{"entity", "owners"}, {"id", "o1"}, {"data", {{"ad", "Ayşe"}}}};
  EXPECT_EQ(call("records_write", {{"upserts", {record}}, {"deletes", json::array()}}),
            json::parse(R"({"ok":true,"value":null})"));
  EXPECT_EQ(call("records_list"), json({{"ok", true}, {"value", {record}}}));

  // After a clean end the instance lock is free for the next process.
  std::string more;
  const int status_code = host_->terminate(more);
  EXPECT_TRUE(WIFEXITED(status_code) && WEXITSTATUS(status_code) == 0);
  const int fd = open((home_ / "data" / "app.tesmaron.desktop" / "tesmaron.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);
}

TEST_F(TestHostTest, SavesTemplatesIntoTheDocumentsFolderOfItsHome) {
  // The home has no Documents folder: asking for it makes it.
  const json folder = call("plugin:path|resolve_directory", {{"directory", "document"}});
  ASSERT_EQ(folder, json({{"ok", true}, {"value", (home_ / "Documents").string()}}));
  EXPECT_TRUE(fs::is_directory(home_ / "Documents"));
  const json joined = call("plugin:path|join", {{"paths", {folder["value"], "Pelko aktarma şablonu.csv"}}});
  ASSERT_EQ(joined["value"], (home_ / "Documents" / "Pelko aktarma şablonu.csv").string());

  EXPECT_EQ(call("sablon_kaydet", {{"path", joined["value"]}, {"metin", "Tür;Banka\r\n"}}), json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(call("sablon_kaydet", {{"path", joined["value"]}, {"metin", "x"}})["error"]["code"], "already_exists");
  EXPECT_EQ(call("plugin:path|join", {{"paths", "a"}})["error"],
            "invalid args `paths` for command `join`: expected a list of strings, found string");
}

TEST_F(TestHostTest, PrintsOneLineAndEndsCleanlyOnSigterm) {
  std::string more;
  const int status = host_->terminate(more);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(more, "");
  EXPECT_FALSE(fs::exists(home_ / "data")) << "starting touches no vault file";
}

// Clients half-way through a head, or connected and silent, do not hold the
// end back (terminate() kills what has not ended after ten seconds).
TEST_F(TestHostTest, EndsOnSigtermWhileClientsHangOn) {
  std::vector<std::unique_ptr<pelko::testing::RawSocket>> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(std::make_unique<pelko::testing::RawSocket>(port_));
    ASSERT_TRUE(clients.back()->send("POST /ipc HTTP/1.1\r\n"));
    clients.push_back(std::make_unique<pelko::testing::RawSocket>(port_));
  }
  std::string more;
  const int status = host_->terminate(more);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
