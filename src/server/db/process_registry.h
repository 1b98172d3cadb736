// Several server processes may serve one database (behind one nginx, say).
// What they must agree on is checked as each one starts, through the
// database they share: the same code key and publishable keys (compared by
// a digest keyed by the code key, so that the database never holds a key and
// the digest tells nothing of one), and, all their connection pools
// together, no more connections than the database allows.
//
// A process is registered while a connection of its own stays open (the
// row names that connection's backend process; a row whose backend is gone
// is a process that ended, however it ended). The connection is looked at
// every few seconds and the row made again after the database restarted.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <pqxx/pqxx>

#include "settings.h"

namespace pelko::server {

// Of the code key and the publishable keys, keyed by the code key.
std::string keys_digest(const Settings& settings);

class ProcessRegistration {
 public:
  // Throws std::runtime_error with a message for the operator when the keys
  // differ from those of the processes running now, or when their pools and
  // this one's would need more connections than the database allows.
  explicit ProcessRegistration(const Settings& settings);
  ~ProcessRegistration();
  ProcessRegistration(const ProcessRegistration&) = delete;
  ProcessRegistration& operator=(const ProcessRegistration&) = delete;

 private:
  void register_now(bool check);
  void keep();

  const Settings& settings_;
  std::unique_ptr<pqxx::connection> presence_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread keeper_;
};

}  // namespace pelko::server
