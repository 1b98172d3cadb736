// What the backend is told at start: one JSON settings file named on the
// command line. Secrets (the key that seals sign-in codes, the SMTP and
// database passwords) are never written in it: it names the files that hold
// them, and they are read once at start and never logged.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "http/http_server.h"

namespace pelko::server {

struct MailSettings {
  std::string smtp_url;  // "smtps://host:465" or "smtp://host:587" (STARTTLS is then required)
  std::string smtp_user;
  std::string smtp_password;  // from `smtp_password_file`
  std::string from_address;
  std::string from_name = "Pelko";
  // When set, each mail is written to this folder as one file instead of being sent.
  std::string drop_folder;
};

// Sign-in codes are counted per e-mail address and asking client together,
// so that codes asked for someone else's address from elsewhere never stop
// its owner asking for one; per address from all clients at a higher
// limit, against mail floods; and per client for every address it asks for.
// Wrong codes tried for one address are counted a day (one for each live
// code a try was checked against): past the cap its codes are gone and new
// ones wait for the day's end (UTC).
struct RateLimits {
  int codes_per_address_per_minute = 1;
  int codes_per_address_per_hour = 5;
  int codes_per_address_per_hour_all_clients = 20;
  int codes_per_client_per_hour = 30;
  int verifies_per_client_per_hour = 60;
  int reports_per_client_per_hour = 30;
  int failed_code_guesses_per_address_per_day = 30;
};

struct Settings {
  std::string listen_address = "127.0.0.1";
  int listen_port = 8080;
  std::string tls_certificate_file;  // both set: HTTPS
  std::string tls_key_file;
  // Peers whose X-Forwarded-For is believed (a TLS proxy in front).
  std::vector<std::string> trusted_proxies;

  std::string database;  // libpq connection string, without the password
  std::string database_password;  // from `database_password_file`, may be empty
  int database_connections = 16;
  int workers = 16;
  // A statement that runs longer, or waits longer for a lock, is cancelled
  // by the database, and a request that waits longer for a database
  // connection is not run: each is answered 503 with Retry-After, so that a
  // stalled database fails fast instead of holding every worker.
  std::chrono::milliseconds statement_timeout{3'000};
  std::chrono::milliseconds lock_timeout{2'000};
  std::chrono::milliseconds database_wait{2'000};
  // The longest one request's use of the database may take, waiting for a
  // connection included, timed by the server itself: it holds when the
  // database cannot run its own time limits (db_pool.h).
  std::chrono::milliseconds database_deadline{3'000};
  // The most rows one read may ask for (its `limit`), or return without one.
  int max_rows_per_read = 1000;

  // Connections, bodies, answers, deadlines and the waiting line (the
  // "http" object of the settings file); `workers` is set from above.
  http::ServerLimits http;

  std::vector<std::string> publishable_keys;
  std::vector<std::string> app_origins = {"pelko://localhost"};
  std::string code_key;  // from `code_key_file`: seals codes, link tokens and rate-counter names
  // The address the sign-in mail's paste link starts with; "?token=…&type=…" follows.
  std::string sign_in_link = "https://api.tesmaron.app/giris";

  MailSettings mail;
  RateLimits limits;
  std::chrono::seconds refresh_lifetime = std::chrono::hours(24 * 90);
  std::chrono::seconds cleanup_interval = std::chrono::minutes(5);
};

// Reads and checks the settings file and the secret files it names.
// Nothing, with `error` telling what is wrong (never a secret's value).
std::optional<Settings> load_settings(const std::string& path, std::string& error);

// The checks `load_settings` makes, for settings built in code.
std::optional<std::string> settings_problem(const Settings& settings);

}  // namespace pelko::server
