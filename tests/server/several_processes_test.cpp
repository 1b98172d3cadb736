// Several server processes on one database, as behind one nginx: each checks
// at start that it has the same keys as those running and that their pools
// together fit in the database's connections.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "db/process_registry.h"

namespace pelko::server::testing {
namespace {

class SeveralProcessesTest : public BackendFixture {
 protected:
  // A second process on this test's database, with `change` made to its settings.
  template <typename Change>
  std::unique_ptr<BackendServer> second(Settings& settings, Change change) {
    settings = settings_;
    change(settings);
    return std::make_unique<BackendServer>(settings, clock_, /*run_cleanup=*/false);
  }
};

TEST_F(SeveralProcessesTest, AProcessWithOtherKeysOrTooManyConnectionsIsRefusedAtStart) {
  struct Case {
    const char* what;
    void (*change)(Settings&);
    const char* refusal;  // empty: it starts
  };
  const Case cases[] = {
      {"the same keys", [](Settings&) {}, ""},
      {"another code key", [](Settings& s) { s.code_key = "another-code-key-that-is-at-least-32-bytes-long"; }, "differ"},
      {"another publishable key", [](Settings& s) { s.publishable_keys = {"pelko-test-publishable-key-other-one"}; }, "differ"},
      {"one publishable key more", [](Settings& s) { s.publishable_keys = {"pelko-test-publishable-key-other-one", kPublishableKey}; },
       "differ"},
      {"a pool the database cannot hold",
       [](Settings& s) {
         // More than any cluster's max_connections leaves.
         s.database_connections = 100'000;
       },
       "max_connections"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    std::string refused;
    try {
      const auto started = second(settings, c.change);
      EXPECT_NE(started->port(), port_);
    } catch (const std::runtime_error& e) {
      refused = e.what();
    }
    if (*c.refusal == '\0') {
      EXPECT_EQ(refused, "");
    } else {
      EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
      // Never a key, nor the digest the processes compare.
      EXPECT_EQ(refused.find(settings.code_key), std::string::npos);
      EXPECT_EQ(refused.find(keys_digest(settings)), std::string::npos);
    }
  }
}

TEST_F(SeveralProcessesTest, OnceTheOthersHaveStoppedNewKeysAreTaken) {
  Settings settings;
  server_->stop();
  serving_.join();
  server_.reset();
  const auto renewed = second(settings, [](Settings& s) { s.code_key = "a-renewed-code-key-at-least-32-bytes-long"; });
  EXPECT_GT(renewed->port(), 0);
}

}  // namespace
}  // namespace pelko::server::testing
