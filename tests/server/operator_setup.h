// The backend brought up as README.Debian tells an operator to: the
// commands of its sections on the database, the secrets and the settings
// run as written, in a folder that stands for the machine's root and against
// the test cluster, so that the document and what is tested cannot drift
// apart. Where a test has no root, no systemd and no editor, it stands in
// for them, and for nothing else:
// - `runuser -u postgres --` reaches the cluster as its superuser through
//   libpq's environment, and the role and database the commands make get a
//   name of this test's own (the cluster is shared);
// - `editor FILE` makes the change the document lists for that file;
// - systemd's LoadCredential= (the unit's lines) hands the secrets to the
//   service's credential folder, inside the same root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "settings.h"

namespace pelko::server::testing {

class OperatorSetup {
 public:
  // Runs the steps in `root` (made if missing) against `cluster` (a libpq
  // connection string to its maintenance database, as a superuser);
  // `publishable_key` is the key the test's clients send, standing for the
  // desktop program's.
  OperatorSetup(const std::string& cluster, const std::filesystem::path& root, const std::string& publishable_key);
  // Drops the role and the database the steps made.
  ~OperatorSetup();
  OperatorSetup(const OperatorSetup&) = delete;
  OperatorSetup& operator=(const OperatorSetup&) = delete;

  // What went wrong, or nothing when the steps brought the backend's
  // settings up.
  const std::optional<std::string>& failure() const { return failure_; }
  // The settings file as the service reads it (load_settings), the secrets
  // read from its credential folder and the database on the test cluster.
  const Settings& settings() const { return settings_; }

 private:
  void follow(const std::filesystem::path& root, const std::string& publishable_key);

  std::string cluster_;
  std::string name_;  // of the role and the database
  bool made_ = false;
  std::optional<std::string> failure_;
  Settings settings_;
};

}  // namespace pelko::server::testing
