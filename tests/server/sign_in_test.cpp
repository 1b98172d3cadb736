// Sign-in by e-mail code, token refresh and sign-out over real HTTP calls.
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "client_text.h"

namespace pelko::server::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWrongCodeText = "Kod yanlış ya da süresi dolmuş.";

std::string wrong_of(const std::string& code) { return code == "000000" ? "111111" : "000000"; }

Reply verify_link(BackendFixture& f, Call call, const DroppedMail& mail) {
  call.method = "POST";
  call.path = "/auth/v1/verify";
  call.body = nlohmann::json{{"type", mail.link_type}, {"token_hash", mail.link_token}};
  return f.send(call);
}

class SignInTest : public BackendFixture {
 protected:
  // A call that needs a live access token.
  int authorised_status(const std::string& access_token) {
    Call c;
    c.path = "/rest/v1/profiller?select=kullanici";
    c.bearer = access_token;
    return send(c).status;
  }
};

TEST_F(SignInTest, CodesAreSingleUseShortLivedAndBurntAfterFiveWrongTries) {
  // Each case asks one code for its own address, then verifies as listed.
  struct Case {
    const char* what;
    const char* email;
    int wrong_first;          // wrong codes typed before the right one
    bool link_instead;        // the paste link instead of the typed code
    bool twice;               // the right code a second time
    bool another_address;     // the code of another address
    std::chrono::seconds wait;  // clock moved after the code is sent
    int status;
  };
  const Case cases[] = {
      {"the right code", "dogru@example.test", 0, false, false, false, 0s, 200},
      {"four wrong, then right", "dort@example.test", 4, false, false, false, 0s, 200},
      {"five wrong burn the code", "bes@example.test", 5, false, false, false, 0s, 400},
      {"the link token", "baglanti@example.test", 0, true, false, false, 0s, 200},
      {"a code used twice", "iki@example.test", 0, false, true, false, 0s, 400},
      {"another address's code", "baska@example.test", 0, false, false, true, 0s, 400},
      {"an expired code", "eski@example.test", 0, false, false, false, 601s, 400},
      {"an expired link", "eskibag@example.test", 0, true, false, false, 601s, 400},
  };
  ask_code("diger@example.test");
  const auto other_code = last_mail_to("diger@example.test").code;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ask_code(c.email).status, 200);
    const auto mail = last_mail_to(c.email);
    clock_.advance(c.wait);
    for (int i = 0; i < c.wrong_first; ++i) EXPECT_EQ(verify_code(c.email, wrong_of(mail.code)).status, 400);
    Reply last;
    if (c.link_instead) {
      last = verify_link(*this, {}, mail);
    } else {
      last = verify_code(c.email, c.another_address ? other_code : mail.code);
      if (c.twice) last = verify_code(c.email, mail.code);
    }
    EXPECT_EQ(last.status, c.status) << last.body;
    if (c.status == 200) {
      const auto j = last.json();
      EXPECT_EQ(j["user"]["email"], c.email);
      EXPECT_EQ(j["expires_in"], 3600);
      EXPECT_FALSE(j.contains("expires_at"));  // the client measures expiry by its own clock
      EXPECT_EQ(j["access_token"].get<std::string>().size(), 43u);
      EXPECT_EQ(authorised_status(j["access_token"]), 200);
    } else {
      EXPECT_EQ(client_text(last), kWrongCodeText);
    }
  }
}

TEST_F(SignInTest, TheLinkSaysSignupUntilTheAccountExistsAndOpeningItConsumesNothing) {
  ask_code("yeni@example.test");
  const auto first = last_mail_to("yeni@example.test");
  EXPECT_EQ(first.link_type, "signup");
  EXPECT_EQ(first.subject, "=?UTF-8?B?UGVsa28gZ2lyacWfIGtvZHVu?=");  // "Pelko giriş kodun"

  // A browser opening the link gets a page and spends nothing.
  Call open;
  open.path = "/giris?token=" + first.link_token + "&type=signup";
  open.apikey.reset();
  EXPECT_EQ(send(open).status, 200);
  const auto signed_in = verify_link(*this, {}, first);
  ASSERT_EQ(signed_in.status, 200);

  clock_.advance(61s);
  ask_code("yeni@example.test");
  EXPECT_EQ(last_mail_to("yeni@example.test").link_type, "email");
  // The account is the same one.
  EXPECT_EQ(session_from(verify_link(*this, {}, last_mail_to("yeni@example.test"))).user_id,
            session_from(signed_in).user_id);
}

TEST_F(SignInTest, KnownAndUnknownAddressesGetTheSameAnswer) {
  sign_in("bilinen@example.test");
  clock_.advance(61s);
  const auto known = ask_code("bilinen@example.test");
  const auto unknown = ask_code("bilinmeyen@example.test");
  EXPECT_EQ(known.status, unknown.status);
  EXPECT_EQ(known.body, unknown.body);
  // Every header alike, but the Date, which tells only when each was answered.
  auto undated = [](std::vector<std::pair<std::string, std::string>> headers) {
    std::erase_if(headers, [](const auto& h) { return h.first == "Date"; });
    return headers;
  };
  EXPECT_EQ(undated(known.headers), undated(unknown.headers));
  EXPECT_TRUE(known.header("Date"));
  // Asking for a code creates no account.
  const auto db = database();
  pqxx::nontransaction t(*db);
  EXPECT_EQ(t.exec1("SELECT count(*) FROM auth.users")[0].as<int>(), 1);
}

TEST_F(SignInTest, TheMailHoldsCodeAndLinkButTheDatabaseNeither) {
  ask_code("gizli@example.test");
  const auto mail = last_mail_to("gizli@example.test");
  ASSERT_EQ(mail.code.size(), 6u);
  ASSERT_EQ(mail.link_token.size(), 43u);
  EXPECT_NE(mail.body.find("https://api.example.test/giris?token=" + mail.link_token), std::string::npos);
  const auto db = database();
  pqxx::nontransaction t(*db);
  const auto rows = t.exec("SELECT row_to_json(c)::text FROM auth.codes c");
  ASSERT_EQ(rows.size(), 1u);
  const std::string stored = rows[0][0].c_str();
  EXPECT_EQ(stored.find("\"" + mail.code + "\""), std::string::npos);
  EXPECT_EQ(stored.find(mail.code), std::string::npos) << stored;
  EXPECT_EQ(stored.find(mail.link_token), std::string::npos);
}

TEST_F(SignInTest, RefreshRotatesAndAReplacedTokenIsGraceOnlyForALostAnswer) {
  struct Case {
    const char* what;
    std::chrono::seconds before_reuse;  // between the rotation and the reuse of the old token
    int reuse_status;
  };
  const Case cases[] = {
      {"reuse inside the grace", 10s, 200},
      {"reuse after the grace", 31s, 400},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = sign_in("yenile" + std::to_string(n++) + "@example.test");
    const auto rotated = refresh(s.refresh_token);
    ASSERT_EQ(rotated.status, 200);
    const auto second = session_from(rotated);
    EXPECT_NE(second.refresh_token, s.refresh_token);
    EXPECT_NE(second.access_token, s.access_token);
    EXPECT_EQ(second.user_id, s.user_id);
    EXPECT_EQ(authorised_status(second.access_token), 200);

    clock_.advance(c.before_reuse);
    const auto reused = refresh(s.refresh_token);
    EXPECT_EQ(reused.status, c.reuse_status) << reused.body;
    // Either way the pair issued in between is given up.
    EXPECT_EQ(authorised_status(second.access_token), 401);
    if (reused.status == 200) {
      // The pair given for the lost answer works, and rotates on.
      const auto third = session_from(reused);
      EXPECT_EQ(authorised_status(third.access_token), 200);
      const auto fourth = refresh(third.refresh_token);
      ASSERT_EQ(fourth.status, 200);
      // The given-up refresh token used later is theft or confusion: the sign-in ends.
      EXPECT_EQ(refresh(second.refresh_token).status, 400);
      EXPECT_EQ(authorised_status(session_from(fourth).access_token), 401);
    } else {
      EXPECT_EQ(client_text(reused), "Oturum geçersiz ya da süresi dolmuş; yeniden giriş yap.");
      EXPECT_EQ(refresh(second.refresh_token).status, 400);
    }
  }
}

TEST_F(SignInTest, TwoRefreshesAtOnceLeaveOneLivePair) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const auto s = sign_in("ayni-anda" + std::to_string(round) + "@example.test");
    Reply first, second;
    std::thread a([&] { first = refresh(s.refresh_token); });
    std::thread b([&] { second = refresh(s.refresh_token); });
    a.join();
    b.join();
    // One rotates, the other is the lost-answer grace: both are answered.
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(second.status, 200);
    const auto db = database();
    pqxx::nontransaction t(*db);
    EXPECT_EQ(t.exec_params1("SELECT count(*) FROM auth.token_pairs p JOIN auth.sign_ins i ON i.id = p.sign_in "
                             "WHERE i.user_id = $1::uuid AND p.replaced_at IS NULL AND NOT p.revoked",
                             s.user_id)[0]
                  .as<int>(),
              1);
  }
}

TEST_F(SignInTest, ASignInUnusedForItsLifetimeCannotRefresh) {
  const auto s = sign_in("uzun@example.test");
  clock_.advance(std::chrono::hours(24 * 91));
  EXPECT_EQ(refresh(s.refresh_token).status, 400);
  EXPECT_EQ(refresh("not-a-token").status, 400);
}

TEST_F(SignInTest, LogoutRevokesTheSignIn) {
  const auto s = sign_in("cikis@example.test");
  clock_.advance(61s);
  const auto other_device = sign_in("cikis@example.test");
  EXPECT_EQ(logout(s).status, 204);
  EXPECT_EQ(authorised_status(s.access_token), 401);
  EXPECT_EQ(refresh(s.refresh_token).status, 400);
  // Another sign-in of the same account is untouched.
  EXPECT_EQ(authorised_status(other_device.access_token), 200);
}

TEST_F(SignInTest, AnInvalidAccessTokenIsNotShownAsAWrongCode) {
  const auto expired = sign_in("sure@example.test");
  clock_.advance(3601s);
  for (const std::string& token : {expired.access_token, std::string(43, 'A'), std::string("x")}) {
    Call c;
    c.path = "/rest/v1/uyelikler?select=birim";
    c.bearer = token;
    const auto r = send(c);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(client_text(r), "Bu işlem için yetkin yok.");
  }
}

TEST_F(SignInTest, EveryCallNeedsAPublishableKey) {
  for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("yanlis")}) {
    Call c;
    c.method = "POST";
    c.path = "/auth/v1/otp";
    c.body = nlohmann::json{{"email", "anahtar@example.test"}};
    c.apikey = key;
    const auto r = send(c);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json()["code"], "apikey_gecersiz");
  }
  EXPECT_TRUE(mails_to("anahtar@example.test").empty());
}

TEST_F(SignInTest, OnlyTheAppOriginIsAllowedAcrossOrigins) {
  struct Case {
    const char* origin;
    bool allowed;
  };
  for (const auto& c : {Case{"pelko://localhost", true}, Case{"https://baska.example", false}}) {
    SCOPED_TRACE(c.origin);
    Call preflight;
    preflight.method = "OPTIONS";
    preflight.path = "/rest/v1/kayitlar";
    preflight.apikey.reset();  // browsers send no custom header in a preflight
    preflight.headers = {{"Origin", c.origin}, {"Access-Control-Request-Method", "POST"},
                         {"Access-Control-Request-Headers", "apikey,content-type"}};
    const auto p = send(preflight);
    EXPECT_EQ(p.header("Access-Control-Allow-Origin").has_value(), c.allowed);
    if (c.allowed) {
      EXPECT_EQ(p.status, 204);
      EXPECT_EQ(*p.header("Access-Control-Allow-Origin"), c.origin);
      EXPECT_NE(p.header("Access-Control-Allow-Headers")->find("apikey"), std::string::npos);
    }
    Call real;
    real.method = "POST";
    real.path = "/auth/v1/otp";
    real.body = nlohmann::json{{"email", "koken@example.test"}};
    real.headers = {{"Origin", c.origin}};
    const auto r = send(real);
    EXPECT_EQ(r.header("Access-Control-Allow-Origin").has_value(), c.allowed);
    clock_.advance(61s);
  }
}

class SignInLimitTest : public SignInTest {
 protected:
  void configure(Settings& s) override {
    s.limits.codes_per_client_per_hour = 3;
    s.limits.codes_per_address_per_hour_all_clients = 4;
    s.trusted_proxies = trusted;
  }
  std::vector<std::string> trusted;
};

TEST_F(SignInLimitTest, CodesAreLimitedPerAddressAndPerClient) {
  EXPECT_EQ(ask_code("sinir@example.test").status, 200);
  const auto again = ask_code("sinir@example.test");
  EXPECT_EQ(again.status, 429);
  // Told how long: until the minute the first code was asked in is over.
  const auto wait = again.header("Retry-After");
  ASSERT_TRUE(wait);
  EXPECT_GE(std::stoi(*wait), 1);
  EXPECT_LE(std::stoi(*wait), 60);
  EXPECT_TRUE(std::regex_match(client_text(again), std::regex("Çok sık denendi; ([1-9][0-9]? saniye|1 dakika) sonra yeniden dene.")))
      << client_text(again);
  EXPECT_EQ(mails_to("sinir@example.test").size(), 1u);
  // X-Forwarded-For from a peer that is no configured proxy changes nothing.
  Call forwarded;
  forwarded.method = "POST";
  forwarded.path = "/auth/v1/otp";
  forwarded.body = nlohmann::json{{"email", "ikinci@example.test"}};
  forwarded.headers = {{"X-Forwarded-For", "203.0.113.9"}};
  EXPECT_EQ(send(forwarded).status, 200);  // the client's third code this hour
  forwarded.body = nlohmann::json{{"email", "ucuncu@example.test"}};
  EXPECT_EQ(send(forwarded).status, 429);
}

class ProxiedLimitTest : public SignInLimitTest {
 protected:
  void configure(Settings& s) override {
    trusted = {"127.0.0.1"};
    SignInLimitTest::configure(s);
  }
};

TEST_F(ProxiedLimitTest, BehindAConfiguredProxyTheForwardedAddressIsCounted) {
  auto from = [&](const std::string& client, const std::string& email) {
    Call c;
    c.method = "POST";
    c.path = "/auth/v1/otp";
    c.body = nlohmann::json{{"email", email}};
    // A client's own X-Forwarded-For entry comes first; the proxy appends the real address.
    c.headers = {{"X-Forwarded-For", "198.51.100.7, " + client}};
    return send(c).status;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(from("203.0.113.1", "a" + std::to_string(i) + "@example.test"), 200);
  EXPECT_EQ(from("203.0.113.1", "a9@example.test"), 429);
  EXPECT_EQ(from("203.0.113.2", "b@example.test"), 200);
}

TEST_F(ProxiedLimitTest, CodesAskedFromElsewhereLeaveTheOwnerAskingAndSigningIn) {
  const std::string owner = "sahip@example.test";
  auto ask_from = [&](const std::string& client) {
    Call c;
    c.method = "POST";
    c.path = "/auth/v1/otp";
    c.body = nlohmann::json{{"email", owner}};
    c.headers = {{"X-Forwarded-For", client}};
    return send(c).status;
  };
  // A stranger asks for the owner's address first; the owner can still ask.
  EXPECT_EQ(ask_from("198.51.100.20"), 200);
  EXPECT_EQ(ask_from("203.0.113.10"), 200);
  const std::string owners_code = last_mail_to(owner).code;
  // The owner's own limit is theirs alone; another stranger's code does not
  // take the owner's away.
  EXPECT_EQ(ask_from("203.0.113.10"), 429);
  EXPECT_EQ(ask_from("198.51.100.21"), 200);
  EXPECT_EQ(verify_code(owner, owners_code).status, 200);
  // From all clients together an address gets a bounded number of mails.
  EXPECT_EQ(ask_from("198.51.100.22"), 200);
  EXPECT_EQ(ask_from("198.51.100.23"), 429);
  EXPECT_EQ(mails_to(owner).size(), 4u);
}

class WrongCodeCapTest : public SignInTest {
 protected:
  void configure(Settings& s) override {
    s.trusted_proxies = {"127.0.0.1"};
    s.limits.failed_code_guesses_per_address_per_day = 12;
  }
  Reply ask_from(const std::string& client, const std::string& email) {
    Call c;
    c.method = "POST";
    c.path = "/auth/v1/otp";
    c.body = nlohmann::json{{"email", email}};
    c.headers = {{"X-Forwarded-For", client}};
    return send(c);
  }
  static void expect_locked(const Reply& r) {
    EXPECT_EQ(r.status, 429) << r.body;
    const auto wait = r.header("Retry-After");
    ASSERT_TRUE(wait);
    EXPECT_GT(std::stoi(*wait), 0);
    EXPECT_LE(std::stoi(*wait), 24 * 3600);
    EXPECT_NE(r.json()["message"].get<std::string>().find(" sonra isteyebilirsin."), std::string::npos) << r.body;
  }
};

TEST_F(WrongCodeCapTest, WrongCodesForOneAddressAreCappedADayAndTheOwnerIsToldTheWait) {
  const std::string target = "hedef@example.test";
  // Its owner mistypes three times, then signs in as usual.
  ASSERT_EQ(ask_from("198.51.100.1", target).status, 200);
  const auto owners = last_mail_to(target).code;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(verify_code(target, wrong_of(owners)).status, 400);
  EXPECT_EQ(verify_code(target, owners).status, 200);
  // A guesser asks codes from four clients: each wrong try is a guess at
  // every live code, and counts four times (3 + 4 + 4, then over 12).
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ask_from("203.0.113." + std::to_string(1 + i), target).status, 200);
  std::set<std::string> mailed;
  for (const auto& mail : mails_to(target)) mailed.insert(mail.code);
  std::string guess;  // a code none of the mails holds
  for (int n = 0; guess.empty() || mailed.contains(guess); ++n) guess = std::string(6 - std::to_string(n).size(), '0') + std::to_string(n);
  EXPECT_EQ(verify_code(target, guess).status, 400);
  EXPECT_EQ(verify_code(target, guess).status, 400);
  expect_locked(verify_code(target, guess));
  // Its codes are gone and none can be tried, nor new ones asked, until the
  // day is over; whoever asks is told how long.
  EXPECT_EQ(verify_code(target, last_mail_to(target).code).status, 429);
  expect_locked(ask_from("198.51.100.1", target));
  // Other addresses are not held back.
  EXPECT_EQ(sign_in("baska@example.test").access_token.size(), 43u);
  clock_.advance(24h);
  ASSERT_EQ(ask_from("198.51.100.1", target).status, 200);
  EXPECT_EQ(verify_code(target, last_mail_to(target).code).status, 200);
}

}  // namespace
}  // namespace pelko::server::testing
