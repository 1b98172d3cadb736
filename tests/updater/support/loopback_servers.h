// Loopback web servers for the updater's tests: one speaking HTTPS with the
// test certificate, one plain HTTP. Each runs on its own thread and counts the
// requests it gets.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "updater/support/test_tls.h"

namespace pelko::updater::testing {

class LoopbackServer {
 public:
  static std::unique_ptr<LoopbackServer> https(const TestTls& tls);
  static std::unique_ptr<LoopbackServer> http();
  ~LoopbackServer();

  httplib::Server& routes() { return *server_; }
  std::string base_url() const;  // e.g. "https://127.0.0.1:41234"
  int requests() const { return requests_.load(); }
  void start();

 private:
  LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme);

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace pelko::updater::testing
