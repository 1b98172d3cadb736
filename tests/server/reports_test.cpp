// Error reports: anyone with the application key may send one; nobody reads,
// changes or deletes them through the API.
#include <gtest/gtest.h>

#include "backend_fixture.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Builds a report that is accepted as it stands; tests change one field or the message, so a
// refusal comes from that change.
json report(const std::string& message = "TypeError: x is undefined") {
  return {{"platform", "windows"}, {"surum", "0.2.3"}, {"tur", "TypeError"}, {"mesaj", message},
          {"yigin", "at f (app.js:1:2)"}, {"yer", "global"}};
}

class ReportsTest : public BackendFixture {
 protected:
  // The bearer defaults to the application key, and std::nullopt sends none at all. Callers thus
  // choose between no bearer, that key and a user's token.
  Reply send_report(const json& body, std::optional<std::string> bearer = std::string(kPublishableKey)) {
    Call c;
    c.method = "POST";
    c.path = "/rest/v1/hata_raporlari";
    c.body = body;
    c.bearer = std::move(bearer);
    c.headers = {{"Prefer", "return=minimal"}};
    return send(c);
  }
};

TEST_F(ReportsTest, AcceptedWithTheApplicationKeyWithinTheirLimits) {
  const auto user = sign_in("rapor@example.test");
  auto with = [](const char* field, json value) {
    auto r = report();
    r[field] = std::move(value);
    return r;
  };
  std::string turkish_500;
  for (int i = 0; i < 500; ++i) turkish_500 += "ş";  // 1000 bytes, 500 characters
  struct Case {
    const char* what;
    json body;
    std::optional<std::string> bearer;
    int status;
  };
  // Limits are tested from both sides, such as 4000 and 4001 characters of stack. The message
  // limit counts characters, not bytes: 500 times "ş" is 1000 bytes and passes, one more "ş" does
  // not.
  const Case cases[] = {
      {"the application key as bearer", report(), kPublishableKey, 201},
      {"no bearer at all", report(), std::nullopt, 201},
      {"a user's token", report(), user.access_token, 201},
      {"fields left out or null", json{{"mesaj", "m"}, {"yer", nullptr}}, kPublishableKey, 201},
      {"every field at its limit", json{{"platform", std::string(20, 'p')}, {"surum", std::string(20, 's')},
                                        {"tur", std::string(120, 't')}, {"mesaj", turkish_500},
                                        {"yigin", std::string(4000, 'y')}, {"yer", std::string(120, 'e')}},
       kPublishableKey, 201},
      {"platform one over", with("platform", std::string(21, 'p')), kPublishableKey, 400},
      {"message one character over", with("mesaj", turkish_500 + "ş"), kPublishableKey, 400},
      {"stack one over", with("yigin", std::string(4001, 'y')), kPublishableKey, 400},
      {"a field that is not text", with("tur", 12), kPublishableKey, 400},
      {"a column reports do not have", with("adres", "1.2.3.4"), kPublishableKey, 400},
      {"an invalid user token", report(), std::string(43, 'A'), 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = send_report(c.body, c.bearer);
    EXPECT_EQ(r.status, c.status) << r.body;
  }
  // The sender's address is kept nowhere with a report.
  const auto db = database();
  pqxx::nontransaction t(*db);
  // The whole row is turned into text, so the address would be found in whatever column it stood.
  // The test itself calls from 127.0.0.1.
  for (const auto& row : t.exec("SELECT row_to_json(h)::text FROM hata_raporlari h")) {
    EXPECT_EQ(std::string(row[0].c_str()).find("127.0.0.1"), std::string::npos);
  }
  // Five cases above expect 201, so the refused ones left no row behind.
  EXPECT_EQ(t.exec1("SELECT count(*) FROM hata_raporlari")[0].as<int>(), 5);
}

TEST_F(ReportsTest, TheThirtyFirstInAnHourIsRefused) {
  // Reports m0 to m29 fill the hour's allowance, and m30 is the first over it.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(send_report(report("m" + std::to_string(i))).status, 201) << i;
  const auto refused = send_report(report("m30"));
  EXPECT_EQ(refused.status, 429);
  // One second past the hour on the test clock, without waiting.
  clock_.advance(3601s);
  EXPECT_EQ(send_report(report("sonra")).status, 201);
}

TEST_F(ReportsTest, NobodyReadsChangesOrDeletesReports) {
  ASSERT_EQ(send_report(report()).status, 201);
  const auto user = sign_in("okur@example.test");
  for (const std::optional<std::string>& bearer : {std::optional<std::string>(kPublishableKey),
                                                   std::optional<std::string>(user.access_token)}) {
    for (const char* method : {"GET", "PATCH", "DELETE"}) {
      SCOPED_TRACE(method);
      Call c;
      c.method = method;
      // The filter matches the report just stored, so the 403 cannot come from having nothing to
      // act on.
      c.path = "/rest/v1/hata_raporlari?tur=eq.TypeError";
      c.bearer = bearer;
      if (std::string(method) == "PATCH") c.body = json{{"mesaj", "degisti"}};
      EXPECT_EQ(send(c).status, 403);
    }
  }
  const auto db = database();
  pqxx::nontransaction t(*db);
  // Read by SQL, as the API gives no way to look. exec1 throws unless there is exactly one row, so
  // this also shows that nothing was deleted.
  EXPECT_EQ(t.exec1("SELECT mesaj FROM hata_raporlari")[0].c_str(), std::string("TypeError: x is undefined"));
}

TEST_F(ReportsTest, ABodyOverSixteenKibibytesIsRefusedUnread) {
  Call c;
  c.method = "POST";
  c.path = "/rest/v1/hata_raporlari";
  c.bearer = kPublishableKey;
  // The message alone is 17408 bytes, over the limit of 16384. It is also far over 500 characters,
  // which would give 400, so the 413 shows that the size is checked first.
  c.raw_body = report(std::string(17 * 1024, 'x')).dump();
  EXPECT_EQ(send(c).status, 413);
}

}  // namespace
}  // namespace pelko::server::testing
