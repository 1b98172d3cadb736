// The settings file and the secret files it names.
#include "settings.h"

#include <filesystem>
#include <fstream>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace pelko::server {
namespace {

// GoogleTest builds a new fixture for each test, so each has its own directory and SetUp writes
// both secret files afresh. base() and shipped_example() put the paths of these files into the
// settings they return.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both secrets contain "gizli", the word the refusal test looks for in error texts, so a
    // changed secret must keep it. The key has 46 characters, above the 32-byte minimum, and its
    // final newline must not reach the loaded value.
    write("code.key", "kod-anahtari-gizli-0123456789abcdef-0123456789\n");
    write("smtp.pass", "smtp-parolasi-gizli\n");
  }
  // The temporary stream closes at the end of its statement, so the text is written out before
  // load_settings gets the path. An existing file is truncated, which lets the loops reuse names
  // such as case.json.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  // The example as shipped, with its secrets' files made here.
  nlohmann::json shipped_example() {
    std::ifstream in(std::string(PELKO_SOURCE_DIR) + "/src/server/settings.example.json");
    auto example = nlohmann::json::parse(in);
    // Without paths into the test directory, a load would depend on files of the machine running
    // the test and could be refused for a missing file instead of a placeholder.
    example["code_key_file"] = (dir_ / "code.key").string();
    example["mail"]["smtp_password_file"] = (dir_ / "smtp.pass").string();
    example["database_password_file"] = write("db.pass", "");
    return example;
  }
  // A set that loads as it stands, as the first test shows, so a refusal in the cases below comes
  // from the change merged over it.
  nlohmann::json base() const {
    return {{"database", "host=/tmp dbname=pelko"},
            {"publishable_keys", {"yayin-anahtari-0123456789"}},
            {"code_key_file", (dir_ / "code.key").string()},
            {"mail", {{"smtp_url", "smtps://smtp.example.test:465"}, {"from_address", "giris@example.test"},
                      {"smtp_user", "giris"}, {"smtp_password_file", (dir_ / "smtp.pass").string()}}}};
  }
  ::pelko::testing::TempDir dir_{"pelko-settings"};
};

TEST_F(SettingsTest, SecretsComeFromTheFilesTheSettingsName) {
  std::string error;
  const auto s = load_settings(write("ok.json", base().dump()), error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->code_key, "kod-anahtari-gizli-0123456789abcdef-0123456789");
  EXPECT_EQ(s->mail.smtp_password, "smtp-parolasi-gizli");
  // base() names no app origins, so this is the default.
  EXPECT_EQ(s->app_origins, std::vector<std::string>{"pelko://localhost"});
}

TEST_F(SettingsTest, ProblemsAreNamedWithoutTellingASecret) {
  struct Case {
    const char* what;
    nlohmann::json change;  // merged over the base
    const char* said;
  };
  // As JSON merge patches, a null smtp_url removes that key and leaves the rest of mail in place,
  // while the empty publishable_keys array replaces the old one whole. "kisa" is 4 bytes against
  // the 32 required. The budget is written with 1LL because 1 << 40 would overflow a 32-bit int;
  // it comes to 1,099,511,627,776 bytes.
  const Case cases[] = {
      {"no code key file", {{"code_key_file", (dir_ / "yok.key").string()}}, "code_key_file"},
      {"a short code key", {{"code_key_file", write("short.key", "kisa")}}, "at least 32 bytes"},
      {"no publishable key", {{"publishable_keys", nlohmann::json::array()}}, "publishable_keys"},
      {"mail neither sent nor dropped", {{"mail", {{"smtp_url", nullptr}}}}, "smtp_url"},
      {"mail in the clear", {{"mail", {{"smtp_url", "http://x"}, {"from_address", "a@b.c"}}}}, "smtps://"},
      {"a certificate without its key", {{"tls_certificate_file", "/etc/cert.pem"}}, "tls_key_file"},
      {"a link with a query", {{"sign_in_link", "https://x/giris?a=1"}}, "sign_in_link"},
      {"a share larger than its budget", {{"http", {{"body_budget_per_account_bytes", 1LL << 40}}}}, "share"},
      {"a lock wait of no time", {{"lock_timeout_seconds", 0}}, "lock_timeout_seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto j = base();
    j.merge_patch(c.change);
    std::string error;
    EXPECT_FALSE(load_settings(write("case.json", j.dump()), error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(error.find("gizli"), std::string::npos) << error;
  }
  std::string error;
  // Text that is not JSON must come back as a refusal; an exception leaving load_settings would
  // fail the test.
  EXPECT_FALSE(load_settings(write("broken.json", "{"), error));
}

TEST_F(SettingsTest, TheExampleAsShippedIsRefusedUntilEachPlaceholderIsReplaced) {
  auto example = shipped_example();
  struct Step {
    const char* placeholder;  // what the refusal names
    nlohmann::json replaced;  // merged over the example
  };
  const Step steps[] = {
      {"publishable_keys", {{"publishable_keys", {"pelko_pk_0123456789abcdefghijklmnopqrstuvwxyzAB"}}}},
      {"mail.smtp_url", {{"mail", {{"smtp_url", "smtps://smtp.posta.test:465"}}}}},
      {"mail.smtp_user", {{"mail", {{"smtp_user", "giris@posta.test"}}}}},
      {"mail.from_address", {{"mail", {{"from_address", "giris@posta.test"}}}}},
  };
  // The replacements add up: at the third step the keys and smtp_url are already replaced, and the
  // refusal must name mail.smtp_user while from_address still holds its placeholder.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.placeholder);
    std::string error;
    EXPECT_FALSE(load_settings(write("example.json", example.dump()), error));
    EXPECT_NE(error.find(step.placeholder), std::string::npos) << error;
    example.merge_patch(step.replaced);
  }
  std::string error;
  // With these four replaced and the secret files in place, nothing else in the example may cause
  // a refusal.
  EXPECT_TRUE(load_settings(write("example.json", example.dump()), error)) << error;
}

TEST_F(SettingsTest, TheExampleNamesEveryLimitWithItsDefault) {
  auto example = shipped_example();
  // The placeholders are replaced at once, since the loader refuses the example before that and
  // there would be no values to compare.
  example.merge_patch({{"publishable_keys", {"pelko_pk_0123456789abcdefghijklmnopqrstuvwxyzAB"}},
                       {"mail", {{"smtp_url", "smtps://smtp.posta.test:465"}, {"smtp_user", "giris"},
                                 {"from_address", "giris@posta.test"}}}});
  std::string error;
  const auto s = load_settings(write("example.json", example.dump()), error);
  ASSERT_TRUE(s) << error;
  const Settings d;
  const auto& h = s->http;
  const auto& dh = d.http;
  // std::tie compares by position, so a new limit goes in the same place in both lists; lists of
  // unequal length do not compile. A default changed in Settings but not in the example fails
  // here.
  EXPECT_EQ(std::tie(s->database_connections, s->workers, s->statement_timeout, s->lock_timeout, s->database_wait,
                     s->database_deadline, s->max_rows_per_read),
            std::tie(d.database_connections, d.workers, d.statement_timeout, d.lock_timeout, d.database_wait,
                     d.database_deadline, d.max_rows_per_read));
  EXPECT_EQ(std::tie(s->limits.codes_per_address_per_minute, s->limits.codes_per_address_per_hour,
                     s->limits.codes_per_address_per_hour_all_clients, s->limits.codes_per_client_per_hour,
                     s->limits.verifies_per_client_per_hour, s->limits.reports_per_client_per_hour,
                     s->limits.failed_code_guesses_per_address_per_day),
            std::tie(d.limits.codes_per_address_per_minute, d.limits.codes_per_address_per_hour,
                     d.limits.codes_per_address_per_hour_all_clients, d.limits.codes_per_client_per_hour,
                     d.limits.verifies_per_client_per_hour, d.limits.reports_per_client_per_hour,
                     d.limits.failed_code_guesses_per_address_per_day));
  EXPECT_EQ(std::tie(h.max_connections, h.max_connections_per_address, h.connection_reserve, h.max_requests_per_connection,
                     h.max_waiting_requests, h.max_queue_wait, h.workers_per_client, h.body_budget_bytes,
                     h.body_budget_per_client_bytes, h.body_budget_per_account_bytes, h.min_body_bytes_per_second,
                     h.body_rate_grace),
            std::tie(dh.max_connections, dh.max_connections_per_address, dh.connection_reserve,
                     dh.max_requests_per_connection, dh.max_waiting_requests, dh.max_queue_wait, dh.workers_per_client,
                     dh.body_budget_bytes,
                     dh.body_budget_per_client_bytes, dh.body_budget_per_account_bytes, dh.min_body_bytes_per_second,
                     dh.body_rate_grace));
  EXPECT_EQ(std::tie(h.answer_budget_bytes, h.answer_budget_per_client_bytes, h.answer_budget_per_account_bytes,
                     h.head_timeout, h.body_timeout, h.idle_timeout, h.write_timeout, h.retry_after_seconds),
            std::tie(dh.answer_budget_bytes, dh.answer_budget_per_client_bytes, dh.answer_budget_per_account_bytes,
                     dh.head_timeout, dh.body_timeout, dh.idle_timeout, dh.write_timeout, dh.retry_after_seconds));
}

}  // namespace
}  // namespace pelko::server
