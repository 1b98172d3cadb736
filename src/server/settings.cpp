/*
 * Turns one JSON settings file, plus the secret files it names, into a checked Settings value.
 * Loading starts from the struct's defaults, overwrites what the JSON gives, reads the secrets and
 * last runs the same checks that settings built in code can be put through. A caller gets either a
 * value that passed them or nothing, with the reason in `error`. Unreadable files are reported
 * through return values, while bad JSON and wrong value types arrive as exceptions caught in one
 * place. Unknown keys are ignored without a message.
 */
#include "settings.h"

#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

namespace pelko::server {
namespace {

// 1,048,576 bytes, the cap for the settings file and for each secret file alike.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  // One byte more than the cap is asked for, so that a larger file shows itself by filling that
  // byte and is refused, not silently cut; a file of exactly the cap still passes.
  text.resize(kMaxFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reading a shorter file ends at its end and sets the stream's fail state, which is expected
  // here: gcount() tells how many bytes really came, and the unused rest of the buffer is dropped.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxFileBytes) return std::nullopt;
  return text;
}

// A secret file's content without the line end an editor adds.
std::optional<std::string> read_secret(const std::string& path) {
  auto text = read_small_file(path);
  if (!text) return std::nullopt;
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  // Only line ends are taken off, so spaces at the end stay part of the secret. A file holding
  // nothing but line ends gives an empty string, which is not a read failure.
  return text;
}

// A key that is absent leaves the default in place. One that is present must convert: a wrong
// type, or null, throws and makes the whole load fail.
template <typename T>
void take(const nlohmann::json& j, const char* key, T& into) {
  if (j.contains(key)) into = j.at(key).get<T>();
}

// Fractions are allowed and cut to whole milliseconds: 0.25 becomes 250 ms, while 0.0005 becomes 0
// ms.
void take_seconds(const nlohmann::json& j, const char* key, std::chrono::milliseconds& into) {
  if (j.contains(key)) into = std::chrono::milliseconds(static_cast<long long>(j.at(key).get<double>() * 1000));
}

void take_http(const nlohmann::json& h, http::ServerLimits& l) {
  take(h, "max_connections", l.max_connections);
  take(h, "max_connections_per_address", l.max_connections_per_address);
  take(h, "connection_reserve", l.connection_reserve);
  take(h, "max_requests_per_connection", l.max_requests_per_connection);
  take(h, "max_waiting_requests", l.max_waiting_requests);
  take_seconds(h, "max_queue_wait_seconds", l.max_queue_wait);
  take(h, "workers_per_client", l.workers_per_client);
  take(h, "body_budget_bytes", l.body_budget_bytes);
  // The file's keys say "address" where these budget fields say "client"; the same holds for the
  // answer budgets below.
  take(h, "body_budget_per_address_bytes", l.body_budget_per_client_bytes);
  take(h, "body_budget_per_account_bytes", l.body_budget_per_account_bytes);
  take(h, "min_body_bytes_per_second", l.min_body_bytes_per_second);
  take_seconds(h, "body_rate_grace_seconds", l.body_rate_grace);
  take(h, "answer_budget_bytes", l.answer_budget_bytes);
  take(h, "answer_budget_per_address_bytes", l.answer_budget_per_client_bytes);
  take(h, "answer_budget_per_account_bytes", l.answer_budget_per_account_bytes);
  take_seconds(h, "head_timeout_seconds", l.head_timeout);
  take_seconds(h, "body_timeout_seconds", l.body_timeout);
  take_seconds(h, "idle_timeout_seconds", l.idle_timeout);
  take_seconds(h, "write_timeout_seconds", l.write_timeout);
  take(h, "retry_after_seconds", l.retry_after_seconds);
}

// Reads the secret file named by `key`, when it is named (or `required`).
// The error names the setting and the file, never the content.
bool take_secret(const nlohmann::json& j, const char* key, bool required, std::string& into, std::string& error) {
  // An optional file may go unnamed, and `into` then keeps its value. Once named it must be
  // readable, so a mistyped path stops the start and does not pass for an empty password.
  if (!j.contains(key) && !required) return true;
  const auto path = j.value(key, std::string());
  // A required key that is absent ends up here with an empty path and takes the same error route
  // as an unreadable file.
  auto secret = path.empty() ? std::nullopt : read_secret(path);
  if (!secret) {
    error = std::string("the file named by ") + key + " cannot be read: " + path;
    return false;
  }
  into = std::move(*secret);
  return true;
}

// What the example settings say in place of real values: a server started
// with one would never let the application in, or never mail a code.
std::optional<std::string> example_placeholder(const Settings& s) {
  // One '<', '>' or space anywhere in a key is enough to count it as a placeholder.
  for (const auto& k : s.publishable_keys) {
    if (k.find_first_of("<> ") != std::string::npos) {
      return "publishable_keys holds the example's placeholder: put the application's publishable key there";
    }
  }
  // example.com is reserved for examples: no mail goes through or to it.
  for (const auto& [name, value] : {std::pair{"mail.smtp_url", &s.mail.smtp_url}, std::pair{"mail.smtp_user", &s.mail.smtp_user},
                                    std::pair{"mail.from_address", &s.mail.from_address}}) {
    // Matches anywhere in the text, so a host such as mail.example.com or a sender at example.com
    // is caught too. Empty values pass here.
    if (value->find("example.com") != std::string::npos) {
      return std::string(name) + " holds the example's placeholder (example.com): put the mail server's there";
    }
  }
  return std::nullopt;
}

}  // namespace

// Returns the first problem found, so the order of the checks decides which message is shown when
// several settings are wrong.
std::optional<std::string> settings_problem(const Settings& s) {
  if (s.listen_port < 0 || s.listen_port > 65535) return "listen_port is not a port";
  // Both empty or both set is accepted; one alone is not.
  if (s.tls_certificate_file.empty() != s.tls_key_file.empty()) {
    return "tls_certificate_file and tls_key_file go together";
  }
  if (s.database.empty()) return "database (a connection string) is missing";
  if (s.database_connections < 1 || s.workers < 1) return "database_connections and workers must be at least 1";
  if (s.statement_timeout.count() < 1 || s.lock_timeout.count() < 1 || s.database_wait.count() < 1 ||
      s.database_deadline.count() < 1) {
    return "statement_timeout_seconds, lock_timeout_seconds, database_wait_seconds and database_deadline_seconds must be "
           "above zero";
  }
  if (s.max_rows_per_read < 1) return "max_rows_per_read must be at least 1";
  const auto& h = s.http;
  if (h.max_connections < 1 || h.max_connections_per_address < 1 || h.max_waiting_requests < 1 ||
      h.max_requests_per_connection < 1 || h.workers_per_client < 1) {
    return "http: the connection, waiting and worker caps must be at least 1";
  }
  // A share may equal its whole budget: one client or account may then use all of it.
  if (h.body_budget_per_client_bytes > h.body_budget_bytes || h.body_budget_per_account_bytes > h.body_budget_bytes ||
      h.answer_budget_per_client_bytes > h.answer_budget_bytes || h.answer_budget_per_account_bytes > h.answer_budget_bytes) {
    return "http: a share of a budget is larger than the budget";
  }
  if (h.head_timeout.count() < 1 || h.body_timeout.count() < 1 || h.idle_timeout.count() < 1 ||
      h.write_timeout.count() < 1 || h.max_queue_wait.count() < 1 || h.retry_after_seconds < 1) {
    return "http: every time must be above zero";
  }
  if (s.publishable_keys.empty()) return "publishable_keys is empty";
  // Comes before the length check, so that a short placeholder is named as a placeholder and not
  // just called too short.
  if (auto placeholder = example_placeholder(s)) return placeholder;
  for (const auto& k : s.publishable_keys) {
    if (k.size() < 16) return "a publishable key is shorter than 16 characters";
  }
  // Counted after the line ends of the key file were taken off.
  if (s.code_key.size() < 32) return "the code key must hold at least 32 bytes";
  // The mail's link continues this address with its own "?token=…", so a '?' already in it would
  // leave the link with two.
  if (s.sign_in_link.empty() || s.sign_in_link.find('?') != std::string::npos) {
    return "sign_in_link must be an address without a query";
  }
  // With a drop folder mails are written as files, so neither the server nor the sender has to be
  // given.
  if (s.mail.drop_folder.empty() && (s.mail.smtp_url.empty() || s.mail.from_address.empty())) {
    return "mail needs smtp_url and from_address, or a drop_folder";
  }
  // rfind from position 0 is a prefix test, and a case-sensitive one. It also applies to an
  // address given next to a drop folder.
  if (!s.mail.smtp_url.empty() && s.mail.smtp_url.rfind("smtps://", 0) != 0 && s.mail.smtp_url.rfind("smtp://", 0) != 0) {
    return "mail.smtp_url must start with smtps:// or smtp://";
  }
  return std::nullopt;
}

std::optional<Settings> load_settings(const std::string& path, std::string& error) {
  const auto text = read_small_file(path);
  if (!text) {
    error = "the settings file cannot be read: " + path;
    return std::nullopt;
  }
  Settings s;
  // Covers the parsing and each conversion below, so a syntax error and a value of the wrong type
  // end in the same kind of message.
  try {
    const auto j = nlohmann::json::parse(*text);
    take(j, "listen_address", s.listen_address);
    take(j, "listen_port", s.listen_port);
    take(j, "tls_certificate_file", s.tls_certificate_file);
    take(j, "tls_key_file", s.tls_key_file);
    take(j, "trusted_proxies", s.trusted_proxies);
    take(j, "database", s.database);
    take(j, "database_connections", s.database_connections);
    take(j, "workers", s.workers);
    take_seconds(j, "statement_timeout_seconds", s.statement_timeout);
    take_seconds(j, "lock_timeout_seconds", s.lock_timeout);
    take_seconds(j, "database_wait_seconds", s.database_wait);
    take_seconds(j, "database_deadline_seconds", s.database_deadline);
    take(j, "max_rows_per_read", s.max_rows_per_read);
    if (j.contains("http")) take_http(j.at("http"), s.http);
    take(j, "publishable_keys", s.publishable_keys);
    take(j, "app_origins", s.app_origins);
    take(j, "sign_in_link", s.sign_in_link);
    // Days are counted as 24 hours: 30 gives 720 hours, held as 2,592,000 seconds.
    if (j.contains("refresh_lifetime_days")) s.refresh_lifetime = std::chrono::hours(24 * j.at("refresh_lifetime_days").get<int>());
    if (j.contains("cleanup_interval_seconds")) {
      s.cleanup_interval = std::chrono::seconds(j.at("cleanup_interval_seconds").get<int>());
    }
    if (j.contains("mail")) {
      const auto& m = j.at("mail");
      take(m, "smtp_url", s.mail.smtp_url);
      take(m, "smtp_user", s.mail.smtp_user);
      take(m, "from_address", s.mail.from_address);
      take(m, "from_name", s.mail.from_name);
      take(m, "drop_folder", s.mail.drop_folder);
      // The key is looked up inside the "mail" object, unlike the other two secret files, which
      // are named at the top level. `error` is already filled when this fails.
      if (!take_secret(m, "smtp_password_file", false, s.mail.smtp_password, error)) return std::nullopt;
    }
    if (j.contains("limits")) {
      const auto& l = j.at("limits");
      take(l, "codes_per_address_per_minute", s.limits.codes_per_address_per_minute);
      take(l, "codes_per_address_per_hour", s.limits.codes_per_address_per_hour);
      take(l, "codes_per_address_per_hour_all_clients", s.limits.codes_per_address_per_hour_all_clients);
      take(l, "codes_per_client_per_hour", s.limits.codes_per_client_per_hour);
      take(l, "verifies_per_client_per_hour", s.limits.verifies_per_client_per_hour);
      take(l, "reports_per_client_per_hour", s.limits.reports_per_client_per_hour);
      take(l, "failed_code_guesses_per_address_per_day", s.limits.failed_code_guesses_per_address_per_day);
    }
    // The second file is not read when the first fails, so `error` keeps the first message. Only
    // the code key is required.
    if (!take_secret(j, "database_password_file", false, s.database_password, error) ||
        !take_secret(j, "code_key_file", true, s.code_key, error)) {
      return std::nullopt;
    }
  } catch (const nlohmann::json::exception& e) {
    error = std::string("the settings file is not valid: ") + e.what();
    return std::nullopt;
  }
  // Runs last because the checks need the secrets too, such as the code key's length.
  if (auto problem = settings_problem(s)) {
    error = *problem;
    return std::nullopt;
  }
  return s;
}

}  // namespace pelko::server
