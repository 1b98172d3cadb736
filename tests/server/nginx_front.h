// Debian's nginx with the site this project ships
// (packaging/server/nginx/pelko-server.conf), in front of one or more
// backends on loopback, as an operator runs it: TLS with a test certificate
// on a free loopback port in place of 443, the redirect on another in place
// of 80, the backends in place of 127.0.0.1:8080. Everything it writes stays
// in the folder it is given. For the tests that run the backend behind it
// and for the benchmark's run through it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pelko::server::testing {

inline constexpr const char* kNginx = "/usr/sbin/nginx";

struct NginxOptions {
  std::vector<int> backend_ports;
  // nginx.conf as Debian ships it (a worker per processor, its connection
  // cap, an access log) rather than the tests' one small worker.
  bool as_debian_ships = false;
  // Lines of the site replaced, each a failure when the site no longer holds it.
  std::vector<std::pair<std::string, std::string>> site_changes;
  // Another site than the shipped one (to compare two).
  std::string site_file;
};

class NginxFront {
 public:
  NginxFront(const std::filesystem::path& folder, NginxOptions options);
  ~NginxFront();
  NginxFront(const NginxFront&) = delete;
  NginxFront& operator=(const NginxFront&) = delete;

  bool running() const;
  int port() const { return port_; }
  // What nginx said while starting, or why it could not be started.
  const std::string& log() const { return log_; }
  // Its error log as it stands now.
  std::string error_log() const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int port_;
  std::string log_;
};

// A loopback port nothing listens on now.
int free_port();

}  // namespace pelko::server::testing
