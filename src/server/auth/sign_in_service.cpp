/*
 * Signs users in with mailed codes or links and keeps the sessions that follow. A code request
 * passes the rate counters, stores MACs of a six-digit code and a link token, and mails both.
 * Verifying either one spends it and opens a sign-in with a first token pair; refreshing trades
 * that pair for the next generation under a lock, and logout revokes the whole sign-in. State
 * lives in the database, apart from the in-memory token-to-account map fed at each issue. Inside a
 * transaction, a returned refusal commits the writes made so far, while a thrown one drops them.
 */
#include "auth/sign_in_service.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>

#include "api/api_error.h"
#include "auth/caller.h"
#include "auth/email_address.h"
#include "mail/sign_in_mail.h"
#include "util/crypto.h"

namespace pelko::server {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The client shows this refusal as "Kod yanlış ya da süresi dolmuş." because
// its message holds "otp".
ApiError wrong_code() { return ApiError(400, "otp_gecersiz", "Kod yanlış ya da süresi dolmuş (otp)."); }
ApiError session_refused() { return ApiError(400, "oturum_gecersiz", texts::kSessionInvalid); }

http::Response json_response(int status, const nlohmann::json& body) {
  http::Response r;
  r.status = status;
  r.content_type = "application/json; charset=utf-8";
  r.body = body.dump();
  return r;
}

std::string six_digits() {
  char text[8];
  // Zero-padded because codes are checked as text: 42 becomes "000042".
  std::snprintf(text, sizeof text, "%06u", random_below(1'000'000));
  return text;
}

// 32 bytes make 43 base64url characters without padding. `caller_for_token` refuses every other
// length, so the two must change together.
std::string new_token() { return base64url(random_bytes(32)); }

struct Pair {
  std::string access;
  std::string refresh;
};

// Stores only the hashes; the plain tokens exist in the returned pair alone and cannot be read
// back later. A first pair has no parent, which is passed as empty text and turned into NULL by
// `pair_insert`.
Pair issue_pair(pqxx::transaction_base& tx, const std::string& sign_in, int generation, std::optional<int> parent,
                TimePoint now) {
  Pair p{new_token(), new_token()};
  tx.exec_prepared0("pair_insert", sign_in, generation, parent ? pqxx::to_string(*parent) : std::string(),
                    token_hash(p.access), token_hash(p.refresh), iso_utc(now + kAccessLifetime));
  return p;
}

nlohmann::json token_answer(const Pair& p, const std::string& user_id, const std::string& email) {
  return {{"access_token", p.access},
          {"token_type", "bearer"},
          {"expires_in", kAccessLifetime.count()},
          {"refresh_token", p.refresh},
          {"user", {{"id", user_id}, {"email", email}}}};
}

// Past the day's cap of wrong codes tried for one address, its codes are
// gone and new ones wait for the day's end: a patient guesser gets no more
// than the cap a day, whoever asks the codes, and the owner is told the wait.
ApiError codes_locked(std::chrono::seconds wait) {
  ApiError e(429, "cok_sik",
             "Bu adres için çok fazla yanlış kod denendi; yeni kodu " + wait_text(wait) + " sonra isteyebilirsin.");
  e.retry_after = wait;
  return e;
}

// Allowed when every rule allows; else the longest wait of those that refuse.
RateVerdict together(std::initializer_list<RateVerdict> verdicts) {
  RateVerdict out;
  for (const auto& v : verdicts) {
    if (v.allowed) continue;
    out.allowed = false;
    // With 20 seconds left in one refusing window and 1200 in another, the answer is 1200: a
    // shorter wait would only meet the second refusal.
    out.wait = std::max(out.wait, v.wait);
  }
  return out;
}

bool is_six_digits(const std::string& s) {
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Also prepares the statements that the rate limiter and `caller_for_token` run by name, so a
// connection needs this call before any of them. Results are read by column position, so a changed
// SELECT list must be matched where it is read.
void SignInService::prepare_statements(pqxx::connection_base& c) {
  c.prepare("user_by_email", "SELECT id FROM auth.users WHERE email = $1");
  c.prepare("user_insert",
            "INSERT INTO auth.users (id, email, created_at) VALUES ($1, $2, $3) ON CONFLICT (email) DO NOTHING");
  c.prepare("codes_delete_for_email", "DELETE FROM auth.codes WHERE email = $1");
  c.prepare("codes_delete_for_requester", "DELETE FROM auth.codes WHERE email = $1 AND requester = $2");
  c.prepare("code_insert",
            "INSERT INTO auth.codes (email, code_mac, link_mac, created_at, expires_at, requester) "
            "VALUES ($1, $2, $3, $4, $5, $6)");
  // The row locks make simultaneous tries for one address take turns, and the fixed order keeps
  // them from blocking each other crosswise.
  c.prepare("codes_live_for_email",
            "SELECT id, code_mac FROM auth.codes WHERE email = $1 AND expires_at > $2::timestamptz "
            "ORDER BY id FOR UPDATE");
  c.prepare("codes_expired_delete", "DELETE FROM auth.codes WHERE email = $1 AND expires_at <= $2::timestamptz");
  c.prepare("codes_failed", "UPDATE auth.codes SET failed_tries = failed_tries + 1 WHERE email = $1");
  c.prepare("codes_burnt_delete", "DELETE FROM auth.codes WHERE email = $1 AND failed_tries >= $2");
  c.prepare("code_by_link",
            "SELECT id, email, expires_at <= $2::timestamptz FROM auth.codes WHERE link_mac = $1 FOR UPDATE");
  c.prepare("code_delete", "DELETE FROM auth.codes WHERE id = $1");
  c.prepare("sign_in_insert",
            "INSERT INTO auth.sign_ins (id, user_id, created_at, refreshed_at) VALUES ($1, $2, $3, $3)");
  c.prepare("pair_insert",
            "INSERT INTO auth.token_pairs (sign_in, generation, parent, access_hash, refresh_hash, access_expires) "
            "VALUES ($1, $2, nullif($3, '')::int, $4, $5, $6)");
  // The grace column is NULL for a pair not yet replaced, which `refresh` tests before reading it.
  // The last column counts the lifetime from the latest refresh, not from the sign-in.
  c.prepare("refresh_lookup",
            "SELECT p.sign_in, p.generation, p.replaced_at IS NOT NULL, p.revoked, "
            "  p.replaced_at >= $2::timestamptz - interval '30 seconds', s.user_id, u.email, "
            "  s.revoked_at IS NOT NULL, s.refreshed_at <= $2::timestamptz - make_interval(secs => $3) "
            "FROM auth.token_pairs p JOIN auth.sign_ins s ON s.id = p.sign_in JOIN auth.users u ON u.id = s.user_id "
            "WHERE p.refresh_hash = $1");
  // Taken first, in a statement of its own: the look-up after it then sees
  // what a refresh that held the lock before has committed.
  c.prepare("refresh_lock",
            "SELECT s.id FROM auth.sign_ins s JOIN auth.token_pairs p ON p.sign_in = s.id WHERE p.refresh_hash = $1 "
            "FOR UPDATE OF s");
  c.prepare("pairs_next_generation",
            "SELECT coalesce(max(generation), 0) + 1 FROM auth.token_pairs WHERE sign_in = $1");
  c.prepare("pair_current",
            "SELECT generation, parent FROM auth.token_pairs WHERE sign_in = $1 AND replaced_at IS NULL AND NOT revoked");
  c.prepare("pair_replace", "UPDATE auth.token_pairs SET replaced_at = $3 WHERE sign_in = $1 AND generation = $2");
  c.prepare("pair_revoke", "UPDATE auth.token_pairs SET revoked = true WHERE sign_in = $1 AND generation = $2");
  c.prepare("sign_in_touch", "UPDATE auth.sign_ins SET refreshed_at = $2 WHERE id = $1");
  // One statement marks the sign-in and all its pairs, and `coalesce` keeps the time of the first
  // revocation when it runs again.
  c.prepare("sign_in_revoke",
            "WITH s AS (UPDATE auth.sign_ins SET revoked_at = coalesce(revoked_at, $2) WHERE id = $1) "
            "UPDATE auth.token_pairs SET revoked = true WHERE sign_in = $1");
  c.prepare("claim_invitations", "UPDATE uyelikler SET kullanici = $1 WHERE eposta = $2 AND kullanici IS NULL");
  // Asks about revocation and expiry but not replacement: the access token of a replaced pair goes
  // on working until it expires.
  c.prepare("caller_for_token",
            "SELECT s.user_id, u.email, s.id FROM auth.token_pairs p JOIN auth.sign_ins s ON s.id = p.sign_in "
            "JOIN auth.users u ON u.id = s.user_id "
            "WHERE p.access_hash = $1 AND NOT p.revoked AND p.access_expires > $2::timestamptz AND s.revoked_at IS NULL");
  c.prepare("rate_read", "SELECT hits FROM auth.rate_counters WHERE bucket = $1 AND window_start = $2::timestamptz");
  // Inserting or adding in a single statement lets concurrent requests count without losing hits;
  // the returned number already includes this call's.
  c.prepare("rate_hit",
            "INSERT INTO auth.rate_counters AS r (bucket, window_start, window_end, hits) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (bucket, window_start) DO UPDATE SET hits = r.hits + EXCLUDED.hits RETURNING hits");
}

// Gives the user the memberships stored under their address that nobody holds yet. Running it
// again changes nothing already claimed, so it is called at every sign-in and refresh, and an
// invitation made in between is picked up at the next refresh.
void claim_invitations(pqxx::transaction_base& tx, const std::string& user_id, const std::string& email) {
  tx.exec_prepared0("claim_invitations", user_id, email);
}

// The purpose and a line break go before the value, so the same text yields different MACs as a
// code, a link token or a client. For a code the purpose also contains the address, so equal codes
// for two addresses are stored differently.
std::string SignInService::mac(std::string_view purpose, std::string_view value) const {
  std::string text(purpose);
  text += '\n';
  text.append(value);
  return hex(hmac_sha256(settings_.code_key, text));
}

http::Response SignInService::send_code(const nlohmann::json& body, const std::string& client) {
  if (!body.is_object() || !body.contains("email") || !body["email"].is_string()) {
    throw ApiError(400, "eposta_gecersiz", texts::kInvalidEmail);
  }
  const std::string email = normalize_email(body["email"].get<std::string>());
  if (!valid_email(email)) throw ApiError(400, "eposta_gecersiz", texts::kInvalidEmail);

  const auto now = clock_.now();
  const auto& limits = settings_.limits;
  // The address's own limits count what this client asked for it, so that
  // asking from elsewhere cannot use up its owner's.
  const std::string address_from_client = email + '\n' + client;
  std::optional<ApiError> refused;
  // Runs outside a transaction so that the hits stay counted when the request is refused; the
  // refusal is noted here and thrown after the block.
  db_.autocommit([&](pqxx::nontransaction& t) {
    if (const auto locked = limiter_.reached(t, wrong_codes_rule(), email, now); !locked.allowed) {
      refused = codes_locked(locked.wait);
      return;
    }
    // The braced list evaluates all three calls, so a hit refused by one rule is still counted
    // under the others.
    const auto own = together({
        limiter_.allow(t, {"kod-adres-dakika", minutes(1), limits.codes_per_address_per_minute}, address_from_client, now),
        limiter_.allow(t, {"kod-adres-saat", hours(1), limits.codes_per_address_per_hour}, address_from_client, now),
        limiter_.allow(t, {"kod-istemci", hours(1), limits.codes_per_client_per_hour}, client, now),
    });
    // Only a call its client may make counts for the address as a whole:
    // one client's refused calls must not use up what others may ask.
    const auto all = own.allowed ? limiter_.allow(t, {"kod-adres-toplam", hours(1), limits.codes_per_address_per_hour_all_clients},
                                                  email, now)
                                 : own;
    if (!all.allowed) refused = too_often(all.wait);
  });
  if (refused) throw *refused;

  const std::string code = six_digits();
  const std::string link_token = new_token();
  const std::string requester = mac("isteyen", client);
  const bool known = db_.transact([&](pqxx::work& tx) {
    const bool exists = !tx.exec_prepared("user_by_email", email).empty();
    // Replaces only this client's earlier code for the address. Codes asked for by other clients
    // stay valid, so a stranger's request cannot cancel the owner's.
    tx.exec_prepared0("codes_delete_for_requester", email, requester);
    tx.exec_prepared0("code_insert", email, mac("kod\n" + email, code), mac("baglanti", link_token), iso_utc(now),
                      iso_utc(now + kCodeLifetime), requester);
    return exists;
  });
  // Whether the account exists changes only the link's type, which `verify` treats alike; the HTTP
  // answer is the same for both.
  const std::string link = settings_.sign_in_link + "?token=" + link_token + "&type=" + (known ? "email" : "signup");
  // The code is committed before the mail leaves, so it can be used as soon as it arrives. If
  // sending fails, the hits above stay counted.
  if (!mailer_.send(sign_in_mail(email, code, link))) {
    throw ApiError(503, "eposta_gonderilemedi", "Giriş kodu gönderilemedi; biraz sonra yeniden dene.");
  }
  return json_response(200, nlohmann::json::object());
}

nlohmann::json SignInService::start_sign_in(pqxx::work& tx, const std::string& email, TimePoint now) const {
  // For a known address the insert does nothing and the fresh id is discarded, so the id must be
  // read back by address.
  tx.exec_prepared0("user_insert", random_uuid(), email, iso_utc(now));
  const std::string user_id = tx.exec_prepared1("user_by_email", email)[0].c_str();
  const std::string sign_in = random_uuid();
  tx.exec_prepared0("sign_in_insert", sign_in, user_id, iso_utc(now));
  const Pair pair = issue_pair(tx, sign_in, 1, std::nullopt, now);
  claim_invitations(tx, user_id, email);
  accounts_.remember(pair.access, user_id, now);
  return token_answer(pair, user_id, email);
}

http::Response SignInService::verify(const nlohmann::json& body, const std::string& client) {
  if (!body.is_object()) throw_bad_request();
  const auto now = clock_.now();
  // Counted on its own before the fields are checked, so malformed tries use up the client's
  // allowance too and a later throw does not undo the hit.
  const auto allowed = db_.autocommit([&](pqxx::nontransaction& t) {
    return limiter_.allow(t, {"giris-istemci", hours(1), settings_.limits.verifies_per_client_per_hour}, client, now);
  });
  if (!allowed.allowed) throw too_often(allowed.wait);

  const std::string type = body.contains("type") && body["type"].is_string() ? body["type"].get<std::string>() : "";
  if (type != "email" && type != "signup") throw_bad_request();

  if (body.contains("token_hash")) {
    if (!body["token_hash"].is_string()) throw wrong_code();
    // Despite its name, `token_hash` must carry the link's token as it was mailed: the MAC is
    // taken here and compared with the stored one.
    const std::string link_mac = mac("baglanti", body["token_hash"].get<std::string>());
    return db_.transact([&](pqxx::work& tx) {
      const auto r = tx.exec_prepared("code_by_link", link_mac, iso_utc(now));
      if (r.empty()) throw wrong_code();
      // Deleted before the expiry test so that a link is spent either way. The expired case
      // returns its refusal because a throw would bring the row back.
      tx.exec_prepared0("code_delete", r[0][0].as<long long>());
      if (r[0][2].as<bool>()) return error_response(wrong_code());  // expired: gone, and refused
      return json_response(200, start_sign_in(tx, r[0][1].c_str(), now));
    });
  }

  if (!body.contains("email") || !body["email"].is_string()) throw ApiError(400, "eposta_gecersiz", texts::kInvalidEmail);
  const std::string email = normalize_email(body["email"].get<std::string>());
  if (!valid_email(email)) throw ApiError(400, "eposta_gecersiz", texts::kInvalidEmail);
  const std::string typed = body.contains("token") && body["token"].is_string() ? body["token"].get<std::string>() : "";
  return db_.transact([&](pqxx::work& tx) {
    if (const auto locked = limiter_.reached(tx, wrong_codes_rule(), email, now); !locked.allowed) {
      throw codes_locked(locked.wait);
    }
    tx.exec_prepared0("codes_expired_delete", email, iso_utc(now));
    const auto live = tx.exec_prepared("codes_live_for_email", email, iso_utc(now));
    if (live.empty()) throw wrong_code();
    // Every live code of the address is tried: each client's latest may be
    // the owner's. A wrong try counts against all of them.
    const std::string typed_mac = is_six_digits(typed) ? mac("kod\n" + email, typed) : std::string();
    bool matched = false;
    // The comparison stands left of `||` so that it runs for every row, even after a match.
    for (const auto& row : live) matched = same_secret(typed_mac, row[1].c_str()) || matched;
    if (!matched) {
      // The try counts even though the answer is a refusal: commit it. It is
      // one guess at each live code, and counts as many against the day's cap.
      const auto counted = limiter_.allow(tx, wrong_codes_rule(), email, now, static_cast<int>(live.size()));
      if (!counted.allowed) {
        tx.exec_prepared0("codes_delete_for_email", email);
        return error_response(codes_locked(counted.wait));
      }
      // The wrong try is added to each code of the address, and those that reach `kCodeTries` are
      // deleted, so the try that reaches the limit already removes the code.
      tx.exec_prepared0("codes_failed", email);
      tx.exec_prepared0("codes_burnt_delete", email, kCodeTries);
      return error_response(wrong_code());
    }
    // Success clears the codes other clients asked for as well, so none can open a second sign-in.
    tx.exec_prepared0("codes_delete_for_email", email);
    return json_response(200, start_sign_in(tx, email, now));
  });
}

http::Response SignInService::refresh(const nlohmann::json& body) {
  if (!body.is_object() || !body.contains("refresh_token") || !body["refresh_token"].is_string()) {
    throw session_refused();
  }
  const std::string hash = token_hash(body["refresh_token"].get<std::string>());
  const auto now = clock_.now();
  return db_.transact([&](pqxx::work& tx) {
    // An unknown token locks nothing and is refused after the look-up. For a known one, the lock
    // makes two refreshes of the same sign-in take turns.
    tx.exec_prepared("refresh_lock", hash);
    const auto r = tx.exec_prepared("refresh_lookup", hash, iso_utc(now),
                                    static_cast<double>(settings_.refresh_lifetime.count()));
    if (r.empty()) throw session_refused();
    const auto& row = r[0];
    const std::string sign_in = row[0].c_str();
    const int generation = row[1].as<int>();
    const bool replaced = row[2].as<bool>();
    const bool revoked = row[3].as<bool>();
    const bool within_grace = !row[4].is_null() && row[4].as<bool>();
    const std::string user_id = row[5].c_str();
    const std::string email = row[6].c_str();
    const bool sign_in_revoked = row[7].as<bool>();
    const bool sign_in_expired = row[8].as<bool>();
    if (sign_in_revoked) throw session_refused();
    // Returns the refusal instead of throwing it, since a throw would roll the revocation back.
    auto revoke_all = [&] {
      tx.exec_prepared0("sign_in_revoke", sign_in, iso_utc(now));
      return error_response(session_refused());
    };
    if (sign_in_expired) return revoke_all();

    // Taken from the highest generation, revoked ones included, so a number is not used twice; the
    // lock keeps a parallel refresh from taking the same one.
    const int next = tx.exec_prepared1("pairs_next_generation", sign_in)[0].as<int>();
    if (!replaced && !revoked) {
      tx.exec_prepared0("pair_replace", sign_in, generation, iso_utc(now));
    } else if (replaced && !revoked && within_grace) {
      // A lost answer: the pair issued for it is given up and replaced.
      const auto current = tx.exec_prepared("pair_current", sign_in);
      // Say pair 1 was replaced by pair 2 and pair 1 comes again within 30 seconds. If pair 2 is
      // still current with parent 1, it is revoked and pair 3 is issued, also with parent 1. If
      // pair 2 was already used, the current pair's parent is 2, so pair 1 is a reuse and the
      // whole sign-in ends.
      if (current.empty() || current[0][1].is_null() || current[0][1].as<int>() != generation) return revoke_all();
      tx.exec_prepared0("pair_revoke", sign_in, current[0][0].as<int>());
    } else {
      // Reached by a revoked pair or one replaced longer ago than the grace time.
      return revoke_all();
    }
    const Pair pair = issue_pair(tx, sign_in, next, generation, now);
    // Restarts the refresh lifetime, so a sign-in ends only after going unused that long, or by
    // revocation.
    tx.exec_prepared0("sign_in_touch", sign_in, iso_utc(now));
    claim_invitations(tx, user_id, email);
    accounts_.remember(pair.access, user_id, now);
    return json_response(200, token_answer(pair, user_id, email));
  });
}

http::Response SignInService::logout(const std::string& access_token) {
  const auto now = clock_.now();
  return db_.transact([&](pqxx::work& tx) {
    const auto caller = caller_for_token(tx, access_token, now);
    if (!caller) throw ApiError(401, "oturum_gecersiz", texts::kSessionInvalid);
    // Ends this sign-in with all its pairs, refresh tokens included; the user's other sign-ins
    // stay. A second logout with the same token finds no caller and gets the 401.
    tx.exec_prepared0("sign_in_revoke", caller->sign_in, iso_utc(now));
    http::Response r;
    r.status = 204;
    return r;
  });
}

}  // namespace pelko::server
