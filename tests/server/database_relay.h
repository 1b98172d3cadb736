// A relay between the backend and its test database that can stop passing
// bytes, as a database whose processes are stopped does: its connections
// stay open and take what is sent, and nothing comes back. The relay listens
// on a socket folder of its own; the backend's settings name it in place of
// the cluster's.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace pelko::server::testing {

class DatabaseRelay {
 public:
  // `conninfo`: how the backend would reach the database itself.
  explicit DatabaseRelay(const std::string& conninfo);
  ~DatabaseRelay();
  DatabaseRelay(const DatabaseRelay&) = delete;
  DatabaseRelay& operator=(const DatabaseRelay&) = delete;

  // `conninfo` through the relay.
  const std::string& conninfo() const { return conninfo_; }

  // Nothing passes any more, on the connections open now or on new ones
  // (they are left waiting, unaccepted, as by a stopped server).
  void freeze();
  // Nothing passes on the connections open now; new ones are served.
  void freeze_open_connections();
  // Everything passes again, what was held back first.
  void thaw();

 private:
  struct Pair;
  void relay();
  void accept_new();

  ::pelko::testing::TempDir folder_{"pelko-db-relay"};
  std::string target_;  // the database's socket path, or host:port
  std::string conninfo_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Pair>> pairs_;
  bool frozen_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace pelko::server::testing
