// The backend behind nginx with the shipped site, as it runs in production:
// one process, or several on the same database, each a backend of nginx's.
#pragma once

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nginx_front.h"
#include "shared_unit_fixture.h"
#include "support/raw_socket.h"
#include "support/temp_dir.h"

namespace pelko::server::testing {

class NginxFixture : public SharedUnitFixture {
 protected:
  void configure(Settings& s) override { s.trusted_proxies = {"127.0.0.1"}; }
  void SetUp() override {
    if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (apt-get install nginx)";
    SharedUnitFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    NginxOptions front;
    front.backend_ports = {port_};
    for (int i = 0; i < more_processes_; ++i) {
      more_.push_back(std::make_unique<BackendServer>(settings_, clock_, /*run_cleanup=*/false));
      more_serving_.emplace_back([s = more_.back().get()] { s->serve(); });
      front.backend_ports.push_back(more_.back()->port());
    }
    nginx_.emplace(folder_.path(), front);
    ASSERT_TRUE(nginx_->running()) << nginx_->log();
    front_ = "https://127.0.0.1:" + std::to_string(nginx_->port());
  }
  void TearDown() override {
    nginx_.reset();
    for (std::size_t i = 0; i < more_.size(); ++i) stop_process(i);
    SharedUnitFixture::TearDown();
  }
  // Stops the i-th of the processes started beside the fixture's own.
  void stop_process(std::size_t i) {
    if (!more_[i]) return;
    more_[i]->stop();
    more_serving_[i].join();
    more_[i].reset();
  }
  // A connection to nginx from `from` (an address of 127.0.0.0/8), over TLS.
  std::unique_ptr<::pelko::testing::RawSocket> to_nginx(const std::string& from) const {
    return std::make_unique<::pelko::testing::RawSocket>(nginx_->port(), from.c_str(), 0, true);
  }

  int more_processes_ = 0;
  std::vector<std::unique_ptr<BackendServer>> more_;
  std::vector<std::thread> more_serving_;
  ::pelko::testing::TempDir folder_{"pelko-nginx"};
  std::optional<NginxFront> nginx_;
};

}  // namespace pelko::server::testing
