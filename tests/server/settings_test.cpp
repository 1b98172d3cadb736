// The settings file and the secret files it names.
#include "settings.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace pelko::server {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("code.key", "kod-anahtari-gizli-0123456789abcdef-0123456789\n");
    write("smtp.pass", "smtp-parolasi-gizli\n");
  }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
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
  EXPECT_EQ(s->app_origins, std::vector<std::string>{"pelko://localhost"});
}

TEST_F(SettingsTest, ProblemsAreNamedWithoutTellingASecret) {
  struct Case {
    const char* what;
    nlohmann::json change;  // merged over the base
    const char* said;
  };
  const Case cases[] = {
      {"no code key file", {{"code_key_file", (dir_ / "yok.key").string()}}, "code_key_file"},
      {"a short code key", {{"code_key_file", write("short.key", "kisa")}}, "at least 32 bytes"},
      {"no publishable key", {{"publishable_keys", nlohmann::json::array()}}, "publishable_keys"},
      {"mail neither sent nor dropped", {{"mail", {{"smtp_url", nullptr}}}}, "smtp_url"},
      {"mail in the clear", {{"mail", {{"smtp_url", "http://x"}, {"from_address", "a@b.c"}}}}, "smtps://"},
      {"a certificate without its key", {{"tls_certificate_file", "/etc/cert.pem"}}, "tls_key_file"},
      {"a link with a query", {{"sign_in_link", "https://x/giris?a=1"}}, "sign_in_link"},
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
  EXPECT_FALSE(load_settings(write("broken.json", "{"), error));
}

}  // namespace
}  // namespace pelko::server
