/*
 * Admits a server process to the shared database through a row in auth.server_processes, and keeps
 * that row in place while the process runs. The constructor registers with checks, retries a
 * refusal for a short while, then starts a thread that watches the connection and registers again,
 * unchecked, once it breaks. From then on only that thread touches presence_; mutex_ guards stop_,
 * by which the destructor ends it. The table must exist, so the migrations have to run first.
 */
#include "db/process_registry.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "backend_server.h"
#include "db/db_pool.h"
#include "util/crypto.h"

namespace pelko::server {
namespace {

// Any fixed number: starts are checked one at a time.
constexpr long long kRegistrationLock = 0x50656c6b6f32;
constexpr auto kKeepEvery = std::chrono::seconds(10);
// A process that has just ended may still be listed for a moment (its
// backend ends after its connection closed): a refusal is checked again
// for this long, as when a process is restarted with new keys.
constexpr auto kRecheckFor = std::chrono::seconds(3);
constexpr auto kRecheckEvery = std::chrono::milliseconds(200);

struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

std::string keys_digest(const Settings& settings) {
  std::vector<std::string> keys = settings.publishable_keys;
  // Sorted, so that the same keys listed in another order give the same digest.
  std::sort(keys.begin(), keys.end());
  std::string text = "pelko-server keys";
  for (const auto& k : keys) text += "\n" + k;
  return hex(hmac_sha256(settings.code_key, text));
}

ProcessRegistration::ProcessRegistration(const Settings& settings) : settings_(settings) {
  const auto give_up = std::chrono::steady_clock::now() + kRecheckFor;
  for (;;) {
    try {
      // Only a Refusal is tried again; a connection or SQL error leaves the constructor at once.
      register_now(true);
      break;
    } catch (const Refusal&) {
      if (std::chrono::steady_clock::now() >= give_up) throw;
      std::this_thread::sleep_for(kRecheckEvery);
    }
  }
  keeper_ = std::thread([this] { keep(); });
}

ProcessRegistration::~ProcessRegistration() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  keeper_.join();
}

void ProcessRegistration::register_now(bool check) {
  presence_ = std::make_unique<pqxx::connection>(with_client_deadlines(connection_string(settings_), settings_.database_deadline));
  // This connection, and the pool's.
  const int connections = settings_.database_connections + 1;
  const std::string digest = keys_digest(settings_);
  pqxx::work tx(*presence_);
  // Held until commit or rollback. Without it, two processes starting together could each miss the
  // other's row and both pass the connection limit.
  tx.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kRegistrationLock) + ")");
  // Rows of ended processes go first, so that neither their keys nor their connections count
  // below.
  tx.exec("DELETE FROM auth.server_processes WHERE backend_pid NOT IN (SELECT pid FROM pg_stat_activity)");
  if (check) {
    int others = 0;
    for (const auto& row : tx.exec("SELECT keys_digest, connections FROM auth.server_processes")) {
      if (row[0].c_str() != digest) {
        throw Refusal(
            "the code key or the publishable keys differ from those of the server processes already running on this "
            "database: give every process the same ones (to change them, stop every process first)");
      }
      others += row[1].as<int>();
    }
    const int allowed =
        tx.exec1("SELECT current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int")[0]
            .as<int>();
    // With 100 connections, 3 of them reserved, 97 are allowed. At database_connections 10 a
    // process counts as 11: beside seven such others 77 + 11 = 88 passes, beside eight 88 + 11 =
    // 99 is refused.
    if (others + connections > allowed) {
      throw Refusal("the database allows " + std::to_string(allowed) +
                               " connections (max_connections less those kept for superusers); the server processes on "
                               "it would open " + std::to_string(others + connections) + " (this one " +
                               std::to_string(connections) + ": database_connections and one more): lower "
                               "database_connections or raise max_connections");
    }
  }
  tx.exec_params("INSERT INTO auth.server_processes (backend_pid, keys_digest, connections, started_at) "
                 "VALUES (pg_backend_pid(), $1, $2, now())",
                 digest, connections);
  tx.commit();
}

void ProcessRegistration::keep() {
  std::unique_lock lock(mutex_);
  // True only once stop_ is set; a timeout gives false and runs one look. The lock stays held
  // during the look, so the destructor waits for it to end.
  while (!wake_.wait_for(lock, kKeepEvery, [this] { return stop_; })) {
    try {
      // Reads what the database sent, without waiting: a restart closed it.
      presence_->get_notifs();
    } catch (const pqxx::broken_connection&) {
      try {
        register_now(false);
        std::fputs("pelko-server: registered again with the database after it restarted\n", stderr);
      } catch (const std::exception&) {
        // Tried again at the next look.
      }
    }
  }
}

}  // namespace pelko::server
