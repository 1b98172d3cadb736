// A running backend against a fresh copy of a migrated database, for tests
// that make real HTTP calls. The database cluster comes from PELKO_TEST_PG
// (a libpq connection string to its maintenance database); without it the
// tests skip.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "backend_server.h"
#include "settings.h"
#include "support/temp_dir.h"
#include "util/clock.h"

namespace pelko::server::testing {

inline constexpr const char* kPublishableKey = "pelko-test-publishable-key-0123456789abcdef";

// The cluster named by PELKO_TEST_PG, or nothing.
std::optional<std::string> test_cluster();

// One database copied from the migrated template; dropped at the end.
class TestDatabase {
 public:
  explicit TestDatabase(const std::string& cluster);
  ~TestDatabase();
  const std::string& conninfo() const { return conninfo_; }
  // Refuses new connections and ends open ones, as if the server had stopped.
  void cut_off();

 private:
  std::string cluster_;
  std::string name_;
  std::string conninfo_;
};

struct Reply {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  nlohmann::json json() const;
  std::optional<std::string> header(const std::string& name) const;  // case-insensitive
};

struct Session {
  std::string email;
  std::string user_id;
  std::string access_token;
  std::string refresh_token;
};

struct DroppedMail {
  std::string to;
  std::string subject;
  std::string body;   // decoded
  std::string code;   // the 6 digits
  std::string link_token;
  std::string link_type;
};

struct Call {
  std::string method = "GET";
  std::string path;
  std::optional<nlohmann::json> body;
  std::string raw_body;  // sent as is when `body` is empty
  std::optional<std::string> bearer;
  std::optional<std::string> apikey = std::string(kPublishableKey);
  std::vector<std::pair<std::string, std::string>> headers;
};

class BackendFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The settings the backend starts with, before a test run's own changes,
  // and the database they name: by default a copy of the migrated template
  // and settings written here. A failure is reported with ADD_FAILURE.
  virtual Settings starting_settings(const std::string& cluster);
  // Changes the settings before the backend starts.
  virtual void configure(Settings&) {}

 public:
  Reply send(const Call& call);
  // "/rest/v1/" + path as a signed-in user.
  Reply rest(const std::string& method, const std::string& path, const Session& as,
             std::optional<nlohmann::json> body = std::nullopt, const std::string& prefer = "");
  Reply ask_code(const std::string& email);
  Reply verify_code(const std::string& email, const std::string& code);
  Session session_from(const Reply& verified) const;
  // Asks for a code and verifies it: a signed-in user.
  Session sign_in(const std::string& email);
  Reply refresh(const std::string& refresh_token);
  Reply logout(const Session& s);

  std::vector<DroppedMail> mails_to(const std::string& email) const;
  DroppedMail last_mail_to(const std::string& email) const;
  // A direct connection to this test's database.
  std::unique_ptr<pqxx::connection> database() const;

  // When set ("https://127.0.0.1:<port>"), calls go through this front (a
  // proxy) instead of straight to the backend; its certificate is not checked.
  std::string front_;
  Settings settings_;
  OffsetClock clock_;
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<BackendServer> server_;
  std::thread serving_;
  std::optional<::pelko::testing::TempDir> mail_dir_;
  int port_ = 0;
};

}  // namespace pelko::server::testing
