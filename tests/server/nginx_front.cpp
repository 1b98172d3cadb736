/*
 * Writes an nginx configuration into a given folder, starts nginx on it as a child process and
 * stops that child on destruction. The constructor does all the work: it patches the site text,
 * writes site.conf and a main file that includes it, spawns nginx and polls its TLS port until
 * something answers. Failure is not thrown but left in pid_ and log_, so callers check running()
 * before using port().
 */
#include "nginx_front.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/test_certificate.h"

extern char** environ;

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;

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

// A file that cannot be opened reads as an empty string.
std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The port is left at 0 for bind, so the system picks a free one, and getsockname reads it back.
// Closing the socket lets nginx bind the port afterwards, but nothing reserves it in between.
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

NginxFront::NginxFront(const std::filesystem::path& folder, NginxOptions options) : folder_(folder), port_(free_port()) {
  ::pelko::testing::write_test_certificate(folder / "cert.pem", folder / "key.pem");
  std::string site = file_text(options.site_file.empty()
                                   ? std::string(PELKO_SOURCE_DIR) + "/packaging/server/nginx/pelko-server.conf"
                                   : options.site_file);
  std::string backends;
  for (const int p : options.backend_ports) backends += "    server 127.0.0.1:" + std::to_string(p) + ";\n";
  options.site_changes.insert(
      options.site_changes.begin(),
      {{"    server 127.0.0.1:8080;\n", backends},
       {"    listen 80;\n    listen [::]:80;\n", "    listen 127.0.0.1:" + std::to_string(free_port()) + ";\n"},
       {"    listen 443 ssl http2;\n    listen [::]:443 ssl http2;\n", "    listen 127.0.0.1:" + std::to_string(port_) + " ssl http2;\n"},
       {"/etc/pelko/tls/fullchain.pem", (folder / "cert.pem").string()},
       {"/etc/pelko/tls/privkey.pem", (folder / "key.pem").string()}});
  // Each change replaces only the first match. One without a match ends construction with pid_
  // still -1, so running() is false and the destructor has nothing to stop.
  for (const auto& [from, to] : options.site_changes) {
    const auto at = site.find(from);
    if (at == std::string::npos) {
      log_ = "the shipped site no longer says: " + from;
      return;
    }
    site.replace(at, from.size(), to);
  }
  std::ofstream(folder / "site.conf") << site;
  const std::string dir = folder.string();
  std::ostringstream main;
  // As root nginx would hand its workers to a user that cannot write here.
  if (geteuid() == 0) main << "user root;\n";
  // With the daemon off, nginx stays the direct child, so pid_ is the process to wait for and
  // signal.
  main << "daemon off;\npid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log warn;\n";
  if (options.as_debian_ships) {
    main << "worker_processes auto;\nevents { worker_connections 768; }\nhttp {\n  sendfile on;\n  tcp_nopush on;\n"
         << "  default_type application/octet-stream;\n  gzip on;\n  access_log " << dir << "/access.log;\n";
  } else {
    main << "worker_processes 1;\nevents { worker_connections 4096; }\nhttp {\n  access_log off;\n";
  }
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
  // Added after the open, since actions run in order: stderr then joins stdout in the file.
  posix_spawn_file_actions_adddup2(&output, 1, 2);
  if (posix_spawn(&pid_, kNginx, &output, nullptr, const_cast<char* const*>(argv), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&output);
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  // Ends on a listener, an exited child or 30 seconds. After a timeout pid_ stays set, so the
  // destructor still stops the child.
  while (pid_ > 0 && !accepts_connections(port_) && std::chrono::steady_clock::now() < give_up) {
    // This wait reaps the child, so clearing pid_ also keeps the destructor from signalling a
    // number the system may have reused.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // it ended: the site is wrong
    std::this_thread::sleep_for(10ms);
  }
  log_ = file_text(log) + file_text(said);
}

NginxFront::~NginxFront() {
  if (pid_ > 0) {
    // The wait after the signal returns once nginx has exited, so its folder can then be removed.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool NginxFront::running() const { return pid_ > 0 && accepts_connections(port_); }

std::string NginxFront::error_log() const { return file_text(folder_ / "error.log"); }

}  // namespace pelko::server::testing
