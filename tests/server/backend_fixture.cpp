/*
 * Gives a test a private database, a backend serving HTTP from a thread of its own, and helpers
 * that talk to it as a client would. SetUp asks starting_settings for the database and base
 * settings, adds the test values, lets configure have the last word, then starts the server. The
 * request helpers fill in a Call and pass it to send, which makes a real HTTP request. Mail comes
 * back through files: the backend writes into mail_dir_, and mails_to parses that folder again on
 * each call. TearDown must stop the server before the database and mail folder go away.
 */
#include "backend_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>

#include <httplib.h>

#include "db/migrations.h"
#include "util/crypto.h"

namespace pelko::server::testing {
namespace {

// The name is a hash over each migration's version and SQL, so an edited or added migration leads
// to a new template instead of reusing a stale one. 16 hex digits keep it well under PostgreSQL's
// 63-byte limit for names.
std::string template_name() {
  std::string all;
  for (const auto& m : migrations()) all += std::to_string(m.version) + m.sql;
  return "pelko_template_" + hex(sha256(all)).substr(0, 16);
}

std::string with_dbname(const std::string& cluster, const std::string& name) {
  return cluster + " dbname=" + name;
}

// The template is migrated once per cluster and schema; many test processes
// start at once, so an advisory lock lets one build it (under a temporary
// name, renamed when complete).
void ensure_template(const std::string& cluster) {
  const std::string name = template_name();
  pqxx::connection admin(cluster);
  // CREATE, DROP and ALTER DATABASE ... RENAME are issued outside a transaction block, which
  // PostgreSQL requires for the first two.
  pqxx::nontransaction t(admin);
  // A session-level lock: if something below throws, closing the connection releases it, so other
  // waiting processes are not stuck.
  t.exec("SELECT pg_advisory_lock(7401)");
  const bool exists = !t.exec_params("SELECT 1 FROM pg_database WHERE datname = $1", name).empty();
  if (!exists) {
    const std::string building = name + "_b";
    // A builder that died halfway may have left this name behind. FORCE also ends sessions still
    // attached to it.
    t.exec("DROP DATABASE IF EXISTS " + t.quote_name(building) + " WITH (FORCE)");
    t.exec("CREATE DATABASE " + t.quote_name(building));
    {
      // The inner scope closes this connection before the rename, which PostgreSQL refuses while
      // anyone is connected to the database.
      pqxx::connection c(with_dbname(cluster, building));
      migrate(c);
    }
    t.exec("ALTER DATABASE " + t.quote_name(building) + " RENAME TO " + t.quote_name(name));
  }
  t.exec("SELECT pg_advisory_unlock(7401)");
}

// Collects 6 bits per character and emits a byte whenever 8 are ready. "TWE=": T is 19 and W is
// 22, giving 12 bits, 1238; 1238 >> 4 is 77, 'M', and 4 bits stay. E is 4, giving 10 bits, and the
// next byte is 97, 'a'.
std::string decode_base64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (char c : text) {
    const auto at = alphabet.find(c);
    // Line breaks and '=' padding are outside the alphabet and are skipped, so wrapped mail bodies
    // need no preparation.
    if (at == std::string::npos) continue;
    value = (value << 6) | static_cast<unsigned>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xff);
    }
  }
  return out;
}

// Fields whose pattern is not found stay empty, so a mail without a code or a link still yields a
// DroppedMail.
DroppedMail read_mail(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DroppedMail m;
  const auto split = text.find("\r\n\r\n");
  // Headers are searched apart from the body, so text in the body cannot be taken for a recipient
  // or subject.
  const std::string head = text.substr(0, split);
  std::smatch found;
  if (std::regex_search(head, found, std::regex("To: <([^>]*)>"))) m.to = found[1];
  if (std::regex_search(head, found, std::regex("Subject: ([^\r]*)"))) m.subject = found[1];
  m.body = decode_base64(text.substr(split + 4));
  if (std::regex_search(m.body, found, std::regex("giriş kodun: ([0-9]{6})"))) m.code = found[1];
  if (std::regex_search(m.body, found, std::regex("\\?token=([A-Za-z0-9_-]+)&type=([a-z]+)"))) {
    m.link_token = found[1];
    m.link_type = found[2];
  }
  return m;
}

}  // namespace

std::optional<std::string> test_cluster() {
  const char* value = std::getenv("PELKO_TEST_PG");
  // A variable set to nothing counts as unset, so the tests skip instead of connecting with
  // libpq's defaults.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

TestDatabase::TestDatabase(const std::string& cluster) : cluster_(cluster) {
  ensure_template(cluster);
  // Random, so that test processes sharing a cluster do not collide: 6 bytes become 12 hex digits.
  name_ = "pelko_test_" + hex(random_bytes(6));
  pqxx::connection admin(cluster);
  pqxx::nontransaction t(admin);
  // Copying files from the template is much cheaper than migrating again. PostgreSQL refuses the
  // copy while another session is connected to the template, so nothing should hold a connection
  // to it.
  t.exec("CREATE DATABASE " + t.quote_name(name_) + " TEMPLATE " + t.quote_name(template_name()));
  conninfo_ = with_dbname(cluster, name_);
}

TestDatabase::~TestDatabase() {
  try {
    pqxx::connection admin(cluster_);
    pqxx::nontransaction t(admin);
    // FORCE ends sessions a test still has open, which would otherwise make the drop fail.
    t.exec("DROP DATABASE IF EXISTS " + t.quote_name(name_) + " WITH (FORCE)");
  } catch (const std::exception&) {
    // A database left behind is dropped with the throwaway cluster.
  }
}

void TestDatabase::cut_off() {
  pqxx::connection admin(cluster_);
  pqxx::nontransaction t(admin);
  // New connections are refused before the open ones are ended; the other way round, a pool could
  // reconnect in between. The admin connection is to the cluster's own database, so it survives.
  t.exec("ALTER DATABASE " + t.quote_name(name_) + " ALLOW_CONNECTIONS false");
  t.exec_params("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1", name_);
}

// Throws on a body that is not JSON, including the empty body of a call that got no response.
nlohmann::json Reply::json() const { return nlohmann::json::parse(body); }

// Returns the first match when a header is repeated.
std::optional<std::string> Reply::header(const std::string& name) const {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  };
  for (const auto& [k, v] : headers) {
    if (lower(k) == lower(name)) return v;
  }
  return std::nullopt;
}

Settings BackendFixture::starting_settings(const std::string& cluster) {
  db_ = std::make_unique<TestDatabase>(cluster);
  Settings s;
  s.database = db_->conninfo();
  s.publishable_keys = {kPublishableKey};
  s.code_key = "test-code-key-that-is-at-least-32-bytes-long";
  s.sign_in_link = "https://api.example.test/giris";
  s.mail.from_address = "giris@example.test";
  return s;
}

void BackendFixture::SetUp() {
  const auto cluster = test_cluster();
  if (!cluster) {
    GTEST_SKIP() << "no PostgreSQL for the backend tests: set PELKO_TEST_PG to a libpq connection string "
                    "(./dev.sh test starts a throwaway cluster and sets it)";
  }
  // An override reports trouble with ADD_FAILURE and still returns settings, hence the HasFailure
  // check before they are used.
  settings_ = starting_settings(*cluster);
  if (HasFailure()) GTEST_FAIL() << "the backend's settings could not be made";
  // What a test run changes, however the settings were made: a free port,
  // mails written to a folder, pools that share the cluster with other
  // tests, and many sign-ins from one client address.
  mail_dir_.emplace("pelko-mail");
  // Rate limits count in windows of whole minutes and hours of the clock:
  // a test starts at the beginning of an hour, so that the calls it expects
  // to count together fall in one window however slowly it runs.
  const auto into_hour = clock_.now().time_since_epoch() % std::chrono::hours(1);
  // At 10:20 this advances 40 minutes to 11:00. Exactly on the hour it advances a full hour, which
  // is again a beginning.
  clock_.advance(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::hours(1) - into_hour));

  settings_.listen_address = "127.0.0.1";
  settings_.listen_port = 0;
  settings_.database_connections = 8;
  settings_.workers = 8;
  settings_.mail.drop_folder = mail_dir_->path().string();
  settings_.limits.codes_per_client_per_hour = 10000;
  settings_.limits.verifies_per_client_per_hour = 10000;
  // Called after the values above, so a derived fixture can override them, and before the check,
  // so its changes are validated too.
  configure(settings_);
  ASSERT_FALSE(settings_problem(settings_).has_value()) << *settings_problem(settings_);

  server_ = std::make_unique<BackendServer>(settings_, clock_, /*run_cleanup=*/false);
  // With listen_port 0 the system picks the port, so it has to be asked for; send builds its
  // address from it.
  port_ = server_->port();
  serving_ = std::thread([this] { server_->serve(); });
}

void BackendFixture::TearDown() {
  // There is no server when SetUp skipped or failed early. Otherwise stop makes serve return, and
  // the join must come before the reset because the thread is still using the server.
  if (server_) {
    server_->stop();
    serving_.join();
    server_.reset();
  }
  db_.reset();
  mail_dir_.reset();
}

// Each call uses a new client, so no connection or state carries over between calls. An HTTP error
// status is returned like any other reply; nothing is asserted here.
Reply BackendFixture::send(const Call& call) {
  httplib::Client client(front_.empty() ? "http://127.0.0.1:" + std::to_string(port_) : front_);
  client.enable_server_certificate_verification(false);
  client.set_read_timeout(30, 0);
  httplib::Headers headers;
  if (call.apikey) headers.emplace("apikey", *call.apikey);
  if (call.bearer) headers.emplace("Authorization", "Bearer " + *call.bearer);
  for (const auto& [k, v] : call.headers) headers.emplace(k, v);
  // A JSON body wins over raw_body, which lets tests send malformed text.
  const std::string body = call.body ? call.body->dump() : call.raw_body;
  auto res = [&]() -> httplib::Result {
    if (call.method == "POST") return client.Post(call.path, headers, body, "application/json");
    if (call.method == "PATCH") return client.Patch(call.path, headers, body, "application/json");
    if (call.method == "DELETE") return client.Delete(call.path, headers, body, "application/json");
    if (call.method == "OPTIONS") return client.Options(call.path, headers);
    if (call.method == "PUT") return client.Put(call.path, headers, body, "application/json");
    if (call.method == "HEAD") return client.Head(call.path, headers);
    // GET is also the fallback for a method not listed above. GET, HEAD and OPTIONS go out without
    // the body.
    return client.Get(call.path, headers);
  }();
  Reply reply;
  // No response at all leaves status 0, which client_text reads as an unreachable server.
  if (!res) return reply;
  reply.status = res->status;
  reply.body = res->body;
  for (const auto& [k, v] : res->headers) reply.headers.emplace_back(k, v);
  return reply;
}

// The publishable key goes along too, because Call fills in apikey by default.
Reply BackendFixture::rest(const std::string& method, const std::string& path, const Session& as,
                           std::optional<nlohmann::json> body, const std::string& prefer) {
  Call c;
  c.method = method;
  c.path = "/rest/v1/" + path;
  c.body = std::move(body);
  c.bearer = as.access_token;
  if (!prefer.empty()) c.headers.emplace_back("Prefer", prefer);
  return send(c);
}

Reply BackendFixture::ask_code(const std::string& email) {
  Call c;
  c.method = "POST";
  c.path = "/auth/v1/otp";
  c.body = nlohmann::json{{"email", email}, {"create_user", true}};
  return send(c);
}

Reply BackendFixture::verify_code(const std::string& email, const std::string& code) {
  Call c;
  c.method = "POST";
  c.path = "/auth/v1/verify";
  c.body = nlohmann::json{{"type", "email"}, {"email", email}, {"token", code}};
  return send(c);
}

Session BackendFixture::session_from(const Reply& verified) const {
  const auto j = verified.json();
  return Session{j["user"]["email"], j["user"]["id"], j["access_token"], j["refresh_token"]};
}

// Uses the code from the newest mail to this address. EXPECT is used because ASSERT cannot appear
// in a function that returns a value.
Session BackendFixture::sign_in(const std::string& email) {
  const auto asked = ask_code(email);
  EXPECT_EQ(asked.status, 200) << asked.body;
  const auto verified = verify_code(email, last_mail_to(email).code);
  EXPECT_EQ(verified.status, 200) << verified.body;
  return session_from(verified);
}

// No bearer is sent: the refresh token in the body is the credential.
Reply BackendFixture::refresh(const std::string& refresh_token) {
  Call c;
  c.method = "POST";
  c.path = "/auth/v1/token?grant_type=refresh_token";
  c.body = nlohmann::json{{"refresh_token", refresh_token}};
  return send(c);
}

Reply BackendFixture::logout(const Session& s) {
  Call c;
  c.method = "POST";
  c.path = "/auth/v1/logout";
  c.bearer = s.access_token;
  return send(c);
}

std::vector<DroppedMail> BackendFixture::mails_to(const std::string& email) const {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(mail_dir_->path())) {
    if (e.path().extension() == ".eml") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());  // names start with the time they were written
  std::vector<DroppedMail> out;
  for (const auto& f : files) {
    auto m = read_mail(f);
    // The address must match exactly, including case.
    if (m.to == email) out.push_back(std::move(m));
  }
  return out;
}

// With no mail the test is marked failed and an empty mail is returned, so the caller goes on with
// an empty code.
DroppedMail BackendFixture::last_mail_to(const std::string& email) const {
  const auto all = mails_to(email);
  EXPECT_FALSE(all.empty()) << "no mail to " << email;
  return all.empty() ? DroppedMail{} : all.back();
}

// Built from settings_ and not from db_, which stays null when a derived fixture's
// starting_settings makes its own database.
std::unique_ptr<pqxx::connection> BackendFixture::database() const {
  return std::make_unique<pqxx::connection>(connection_string(settings_));
}

}  // namespace pelko::server::testing
