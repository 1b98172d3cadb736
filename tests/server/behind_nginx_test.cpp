// The backend as it runs in production: brought up by the steps of
// README.Debian (operator_setup.h), with Debian's nginx in front of it on
// loopback, with the site this project ships (packaging/server/nginx) and a
// test certificate. Sign-in, a sync pass, and the attacks of trickled bodies
// and of idle and slow connections go through it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "attacks.h"
#include "operator_setup.h"
#include "support/temp_dir.h"
#include "support/test_certificate.h"

extern char** environ;

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using ::pelko::testing::RawSocket;
using ::pelko::testing::status_of;
using ::pelko::testing::write_test_certificate;

constexpr const char* kNginx = "/usr/sbin/nginx";

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// True when something listens on 127.0.0.1:`port`. A probe of a port
// nothing listens on yet can connect to itself (the system may hand it that
// very port as its own), which would pass for a listener: such a connection
// does not count.
bool accepts_connections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  sockaddr_in own{};
  socklen_t len = sizeof own;
  if (listening && ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &len) == 0) listening = own.sin_port != addr.sin_port;
  ::close(fd);
  return listening;
}

// `text` with `from` replaced by `to`; a failure when the shipped site no
// longer holds `from`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "the shipped site no longer says: " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// nginx with the shipped site: TLS on a free loopback port in place of 443,
// the redirect on another in place of 80, the backend at `backend_port` in
// place of 8080. Everything it writes stays in `folder`.
class Nginx {
 public:
  Nginx(const std::filesystem::path& folder, int backend_port) : port_(free_port()) {
    write_test_certificate(folder / "cert.pem", folder / "key.pem");
    std::ifstream shipped(std::string(PELKO_SOURCE_DIR) + "/packaging/server/nginx/pelko-server.conf");
    std::string site((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    site = replaced(site, "server 127.0.0.1:8080;", "server 127.0.0.1:" + std::to_string(backend_port) + ";");
    site = replaced(site, "    listen 80;\n    listen [::]:80;\n", "    listen 127.0.0.1:" + std::to_string(free_port()) + ";\n");
    site = replaced(site, "    listen 443 ssl http2;\n    listen [::]:443 ssl http2;\n",
                    "    listen 127.0.0.1:" + std::to_string(port_) + " ssl http2;\n");
    site = replaced(site, "/etc/pelko/tls/fullchain.pem", (folder / "cert.pem").string());
    site = replaced(site, "/etc/pelko/tls/privkey.pem", (folder / "key.pem").string());
    std::ofstream(folder / "site.conf") << site;
    const std::string dir = folder.string();
    std::ostringstream main;
    // As root nginx would hand its workers to a user that cannot write here.
    if (geteuid() == 0) main << "user root;\n";
    main << "daemon off;\nworker_processes 1;\npid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log warn;\n"
         << "events { worker_connections 4096; }\nhttp {\n  access_log off;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      main << "  " << temp << "_temp_path " << dir << "/" << temp << ";\n";
    }
    main << "  include " << dir << "/site.conf;\n}\n";
    std::ofstream(folder / "nginx.conf") << main.str();

    const std::string prefix = dir + "/", conf = dir + "/nginx.conf", log = dir + "/error.log";
    // What nginx prints before its error log is open (a site it refuses) goes here.
    const std::string said = dir + "/output.log";
    const char* argv[] = {kNginx, "-p", prefix.c_str(), "-c", conf.c_str(), "-e", log.c_str(), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&output, 1, 2);
    if (posix_spawn(&pid_, kNginx, &output, nullptr, const_cast<char* const*>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&output);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (pid_ > 0 && !accepts_connections(port_) && std::chrono::steady_clock::now() < give_up) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // it ended: the site is wrong
      std::this_thread::sleep_for(10ms);
    }
    for (const auto& file : {log, said}) {
      std::ifstream text(file);
      log_.append(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
    }
  }
  ~Nginx() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0 && accepts_connections(port_); }
  int port() const { return port_; }
  const std::string& log() const { return log_; }

 private:
  pid_t pid_ = -1;
  int port_;
  std::string log_;
};

class BehindNginxTest : public SharedUnitFixture {
 protected:
  Settings starting_settings(const std::string& cluster) override {
    operator_setup_.emplace(cluster, folder_.path() / "root", kPublishableKey);
    if (operator_setup_->failure()) ADD_FAILURE() << *operator_setup_->failure();
    return operator_setup_->settings();
  }
  void SetUp() override {
    if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (apt-get install nginx)";
    SharedUnitFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    nginx_.emplace(folder_.path(), port_);
    ASSERT_TRUE(nginx_->running()) << nginx_->log();
    front_ = "https://127.0.0.1:" + std::to_string(nginx_->port());
  }
  void TearDown() override {
    nginx_.reset();
    SharedUnitFixture::TearDown();
    operator_setup_.reset();
  }

  ::pelko::testing::TempDir folder_{"pelko-nginx"};
  std::optional<OperatorSetup> operator_setup_;
  std::optional<Nginx> nginx_;
};

TEST_F(BehindNginxTest, SignInAndASyncPassGoThroughIt) {
  const Session me = sign_in("nginx@example.test");
  ASSERT_EQ(me.access_token.size(), 43u);
  publish_identity(me);
  const std::string unit = "0f1c2a9e-0000-4000-8000-0000000000b0";
  ASSERT_EQ(rest("POST", "birimler", me, nlohmann::json{{"id", unit}}).status, 201);
  ASSERT_EQ(rest("POST", "uyelikler", me,
                 nlohmann::json{{"birim", unit}, {"eposta", me.email}, {"kullanici", me.user_id}, {"rol", "sahip"},
                                {"sarili_anahtar", sealed("anahtar")}, {"anahtar_surumu", 1}, {"davet_eden", me.user_id}})
                .status,
            201);
  // A pass: the changes go up 200 a call, then everything comes down 500 a page.
  for (int batch = 0; batch < 3; ++batch) {
    auto rows = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) rows.push_back(record_row(unit, "statements", "k" + std::to_string(batch * 200 + i), 1));
    const auto sent = upsert_records(me, rows);
    ASSERT_EQ(sent.status, 201) << sent.body;
  }
  const auto memberships = rest("GET", "uyelikler?select=birim,rol&kullanici=eq." + me.user_id, me);
  ASSERT_EQ(memberships.status, 200);
  EXPECT_EQ(memberships.json().size(), 1u);
  long long last = 0;
  std::size_t pulled = 0;
  for (;;) {
    const auto page = rest("GET",
                           "kayitlar?select=id,surum&birim=eq." + unit + "&surum=gt." + std::to_string(last) +
                               "&order=surum.asc&limit=500",
                           me);
    ASSERT_EQ(page.status, 200) << page.body;
    const auto rows = page.json();
    pulled += rows.size();
    for (const auto& r : rows) last = std::max(last, r["surum"].get<long long>());
    if (rows.size() < 500) break;
  }
  EXPECT_EQ(pulled, 600u);
}

TEST_F(BehindNginxTest, TheBackendCountsEachCallUnderTheAddressItCameFrom) {
  const auto ask_code_from = [&](const char* from) {
    const std::string body = R"({"email":"vekil@example.test"})";
    RawSocket client(nginx_->port(), from, 0, true);
    EXPECT_TRUE(client.send("POST /auth/v1/otp HTTP/1.1\r\nHost: api.tesmaron.app\r\napikey: " +
                            std::string(kPublishableKey) + "\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body));
    const auto answer = client.read_response();
    return answer ? status_of(*answer) : 0;
  };
  // One code a minute for an address from one client: the second client is
  // another one only if nginx told the backend where each call came from.
  EXPECT_EQ(ask_code_from("127.0.10.1"), 200);
  EXPECT_EQ(ask_code_from("127.0.10.2"), 200);
  EXPECT_EQ(ask_code_from("127.0.10.1"), 429);
}

TEST_F(BehindNginxTest, BodiesTrickledByOneAccountFromManyAddressesReachNeitherTheBackendNorOtherUsers) {
  std::vector<std::string> addresses;
  for (int i = 1; i <= 16; ++i) addresses.push_back("127.0.7." + std::to_string(i));
  // nginx takes the bodies in itself: nothing is answered while they come.
  const auto held = trickle({nginx_->port(), true}, addresses, 4, stranger.access_token, 0, 0);
  EXPECT_EQ(held.size(), 64u);
  others_go_on(*this, "nginx");
  EXPECT_EQ(server_->usage().body_bytes, 0u);
}

TEST_F(BehindNginxTest, IdleAndSlowConnectionsFromManyAddressesLeaveNewVisitorsServed) {
  std::vector<std::unique_ptr<RawSocket>> held;
  for (int i = 0; i < 64 * 4; ++i) {
    const std::string from = "127.0.8." + std::to_string(1 + i % 64);
    held.push_back(std::make_unique<RawSocket>(nginx_->port(), from.c_str(), 0, true));
    if (i % 2 == 1) held.back()->send("GET /rest/v1/kayitlar HTTP/1.1\r\nHo");
  }
  for (int visit = 0; visit < 3; ++visit) {
    RawSocket visitor(nginx_->port(), ("127.0.9." + std::to_string(1 + visit)).c_str(), 0, true);
    ASSERT_TRUE(visitor.send("GET /giris HTTP/1.1\r\nHost: api.tesmaron.app\r\n\r\n"));
    const auto answer = visitor.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), 200);
  }
  const Session visitor = sign_in("ziyaretci@example.test");
  EXPECT_EQ(visitor.access_token.size(), 43u);
}

}  // namespace
}  // namespace pelko::server::testing
