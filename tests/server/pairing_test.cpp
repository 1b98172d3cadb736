// Pairing rows: reached by id only, by the account that made them, written
// once, gone after ten minutes.
#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "util/crypto.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The two values differ only in their last part, so a row read back shows whether a PATCH replaced
// what it held.
constexpr const char* kPackage = "v1.AAAAAAAAAAAAAAAAAAAAAA.paket";
constexpr const char* kOtherPackage = "v1.AAAAAAAAAAAAAAAAAAAAAA.baska";

class PairingTest : public BackendFixture {};

// Each case gets a row of its own, made by `computer`. One request is then sent as the case says,
// and `computer` reads the row again, so both the answer and its effect on the row are checked.
TEST_F(PairingTest, OnlyTheCreatingAccountReachesAFreshRowAndWritesItsPackageOnce) {
  const auto computer = sign_in("hesap@example.test");
  // The rows are made after this step, so it adds nothing to their age.
  clock_.advance(61s);
  const auto phone = sign_in("hesap@example.test");  // the same account on another device
  const auto other = sign_in("baska@example.test");

  struct Case {
    const char* what;
    bool same_account;
    const char* method;
    bool package_set;
    bool expired;
    int status;
    int rows_after;  // rows its creator then reads (-1: not checked)
  };
  // Two accounts, three methods, package set or not, expired or not: 24 cases. To another account
  // a row looks as if it did not exist: GET gives an empty list, PATCH 404, and DELETE 204 with
  // the row still there. The 409 for a second write goes only to the row's own account.
  const Case cases[] = {
      {"same, GET, empty, fresh", true, "GET", false, false, 200, 1},
      {"same, GET, set, fresh", true, "GET", true, false, 200, 1},
      {"same, GET, empty, expired", true, "GET", false, true, 200, 0},
      {"same, GET, set, expired", true, "GET", true, true, 200, 0},
      {"other, GET, empty, fresh", false, "GET", false, false, 200, 1},
      {"other, GET, set, fresh", false, "GET", true, false, 200, 1},
      {"other, GET, empty, expired", false, "GET", false, true, 200, 0},
      {"other, GET, set, expired", false, "GET", true, true, 200, 0},
      {"same, PATCH, empty, fresh", true, "PATCH", false, false, 204, 1},
      {"same, PATCH, set, fresh", true, "PATCH", true, false, 409, 1},
      {"same, PATCH, empty, expired", true, "PATCH", false, true, 404, 0},
      {"same, PATCH, set, expired", true, "PATCH", true, true, 404, 0},
      {"other, PATCH, empty, fresh", false, "PATCH", false, false, 404, 1},
      {"other, PATCH, set, fresh", false, "PATCH", true, false, 404, 1},
      {"other, PATCH, empty, expired", false, "PATCH", false, true, 404, 0},
      {"other, PATCH, set, expired", false, "PATCH", true, true, 404, 0},
      {"same, DELETE, empty, fresh", true, "DELETE", false, false, 204, 0},
      {"same, DELETE, set, fresh", true, "DELETE", true, false, 204, 0},
      {"same, DELETE, empty, expired", true, "DELETE", false, true, 204, 0},
      {"same, DELETE, set, expired", true, "DELETE", true, true, 204, 0},
      {"other, DELETE, empty, fresh", false, "DELETE", false, false, 204, 1},
      {"other, DELETE, set, fresh", false, "DELETE", true, false, 204, 1},
      {"other, DELETE, empty, expired", false, "DELETE", false, true, 204, 0},
      {"other, DELETE, set, expired", false, "DELETE", true, true, 204, 0},
  };
  // Rows of the expired cases are made first and aged past ten minutes together.
  std::vector<std::string> ids(std::size(cases));
  // The expired pass must come first: the clock moves on after it alone, by 601 s, one second past
  // the ten minutes, and the rows of the second pass keep an age of zero.
  for (bool expired_pass : {true, false}) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      if (cases[i].expired != expired_pass) continue;
      ids[i] = random_uuid();
      // An empty row is sent with an explicit null `paket`, not without the field.
      const auto made = rest("POST", "eslestirmeler", computer,
                             json{{"id", ids[i]}, {"paket", cases[i].package_set ? json(kPackage) : json()}}, "return=minimal");
      ASSERT_EQ(made.status, 201) << made.body;
    }
    if (expired_pass) clock_.advance(601s);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    // The creator's cases use `phone`, not the session that made the row, which shows that access
    // goes with the account and not with the sign-in.
    const Session& as = c.same_account ? phone : other;
    const std::string by_id = "eslestirmeler?select=id,paket&id=eq." + ids[i];
    const auto r = rest(c.method, by_id, as, std::string(c.method) == "PATCH" ? std::optional(json{{"paket", kOtherPackage}}) : std::nullopt);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (std::string(c.method) == "GET" && r.status == 200) {
      const auto rows = r.json();
      // The status is 200 whether or not the row may be seen, so the number of rows has to tell
      // the two apart.
      const bool visible = c.same_account && !c.expired;
      ASSERT_EQ(rows.size(), visible ? 1u : 0u);
      if (visible) {
        EXPECT_EQ(rows[0]["paket"], c.package_set ? json(kPackage) : json());
      }
    }
    const auto after = rest("GET", by_id, computer).json();
    EXPECT_EQ(static_cast<int>(after.size()), c.rows_after);
    if (!after.empty() && std::string(c.method) == "PATCH") {
      // Only a 204 may change the package. After the 409 on a filled row `kPackage` must remain,
      // and after another account's 404 on an empty row, null.
      EXPECT_EQ(after[0]["paket"], c.status == 204 ? json(kOtherPackage) : c.package_set ? json(kPackage) : json());
    }
  }
}

TEST_F(PairingTest, RowsAreReachedByIdOnlyAndIdsAreNotReused) {
  const auto s = sign_in("tek@example.test");
  const std::string id = random_uuid();
  ASSERT_EQ(rest("POST", "eslestirmeler", s, json{{"id", id}}).status, 201);
  EXPECT_EQ(rest("POST", "eslestirmeler", s, json{{"id", id}}).status, 409);
  // No filter, a list holding one id, and an id with a second condition: the last two name a row
  // the caller owns, and are refused all the same.
  for (const std::string& path : {std::string("eslestirmeler?select=id"), "eslestirmeler?id=in.(" + id + ")",
                                 "eslestirmeler?id=eq." + id + "&paket=is.null"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(rest("GET", path, s).status, 400);
    EXPECT_EQ(rest("DELETE", path, s).status, 400);
  }
  // The row is fresh, empty and the caller's own, so only the form of the text can be the reason
  // for the 400.
  EXPECT_EQ(rest("PATCH", "eslestirmeler?id=eq." + id, s, json{{"paket", "duz metin"}}).status, 400);
}

}  // namespace
}  // namespace pelko::server::testing
