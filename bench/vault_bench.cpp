// Prints how long the vault takes for what the page does most, on a vault of
// 10,000 records of about 300 bytes of JSON each: listing them all, one write
// of 1,000 upserts, a single upsert, unlocking through this user account, the
// day's automatic backup and a restore. Each is also run on an unencrypted
// database through the same engine, and the ratio encrypted/plain printed.
// Last, through the commands as the page calls them on a vault of about
// 8 MiB: the first records_list after vault_open on the day's first start
// (the day's backup then runs beside it) against a later start of the same
// day, in turns, with their ratio (target <= 1.2) and the load average.
// Then, on a vault of as many records as the benchmark portfolio twenty times
// over, the page's start (records_open and records_list) and a later
// records_list, with one row this version cannot read (a newer program's)
// and without, in turns.
// Usage: vault-bench [folder]   (default: a fresh folder under /tmp)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "bench_support.h"
#include "commands/app_commands.h"
#include "vault/backup/backup_export.h"
#include "vault/crypto/device_protection.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/crypto/recovery_key.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"
#include "vault/db/sqlite_support.h"
#include "vault/store/vault_backups.h"
#include "vault/store/vault_create.h"
#include "vault/store/vault_open.h"
#include "vault/store/vault_restore.h"

namespace {

using namespace pelko;
using namespace pelko::vault;
using pelko::bench::Clock;
using pelko::bench::Figure;
using pelko::bench::ms_since;
using pelko::bench::sample_record;

constexpr int kRecords = 10000;

[[noreturn]] void fail(const char* what, VaultError e) {
  std::fprintf(stderr, "%s failed: %s\n", what, std::string(error_code_name(e)).c_str());
  std::exit(1);
}

void check(const char* what, const Status& s) {
  if (!s.ok()) fail(what, s.error());
}

template <class T>
T take(const char* what, Result<T> r) {
  if (!r.ok()) fail(what, r.error());
  return std::move(r).value();
}

std::vector<StoredRecord> records_of_run(int run, int count) {
  static const char* entities[] = {"statements", "obligations", "payments", "card_terms", "balance_snapshots"};
  std::vector<StoredRecord> records;
  records.reserve(count);
  for (int i = 0; i < count; ++i) {
    auto r = sample_record(entities[i % 5], i);
    // Payments never change; the others carry the run, so every write changes rows.
    if (r.entity != "payments") r.data["minimum"] = run;
    records.push_back(std::move(r));
  }
  return records;
}

// The same engine and connection settings as the vault, without a key.
DbConnection open_plain(const std::filesystem::path& path) {
  sqlite3* handle = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) fail("plain open", VaultError::db);
  DbConnection conn(handle);
  sqlite3_busy_timeout(handle, 5000);
  check("plain settings", db_detail::exec(handle, "PRAGMA secure_delete = ON; PRAGMA foreign_keys = ON;"));
  take("plain schema check", check_db_key(conn));
  check("plain schema", migrate(conn));
  return conn;
}

// An unencrypted copy of a plain database, as its backup.
void copy_plain(const DbConnection& conn, const std::filesystem::path& target) {
  std::filesystem::remove(target);
  const std::string sql = "VACUUM INTO '" + target.string() + "';";
  check("plain copy", db_detail::exec(conn.get(), sql.c_str()));
}

// One side of a comparison: what runs before each timed run, and the run.
struct Side {
  std::function<void(int)> prepare = [](int) {};
  std::function<void(int)> body;
};

// Runs the encrypted and the plain side in turns, so that both meet the same
// load of the machine.
std::pair<Figure, Figure> compare(int runs, const Side& encrypted, const Side& plain) {
  std::pair<Figure, Figure> figures;
  for (int run = 0; run < runs; ++run) {
    for (auto [side, figure] : {std::pair{&encrypted, &figures.first}, std::pair{&plain, &figures.second}}) {
      side->prepare(run);
      const auto start = Clock::now();
      side->body(run);
      figure->add(ms_since(start));
    }
  }
  return figures;
}

// One line of the table; `limit` 0 means the figure has no target.
void row(const char* what, const std::pair<Figure, Figure>& figures, int limit) {
  const auto& [encrypted, plain] = figures;
  const std::string target = limit > 0 ? "<= " + std::to_string(limit) + " ms" : "";
  std::printf("%-28s %9.2f %9.2f  %9.2f %9.2f  %6.2f  %s\n", what, encrypted.best, encrypted.mean(), plain.best,
              plain.mean(), encrypted.best / plain.best, target.c_str());
}

// One command through the dispatcher, as the page sends it; its reply.
commands::Reply call(commands::AppCommands& c, const std::string& name) {
  std::promise<commands::Reply> reply;
  c.dispatch(commands::Caller{}, name, nlohmann::json::object(), [&](commands::Reply r) { reply.set_value(std::move(r)); });
  return reply.get_future().get();
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The first records_list after vault_open, timed from the open's answer, as
// the page's start asks them: on the day's first start (no backup of the
// day yet, so it is taken beside the listing) and on a later one.
std::pair<Figure, Figure> first_listing_with_and_without_the_days_backup(const std::filesystem::path& dir) {
  const auto data = dir / "start-data";
  {
    VaultStore store(data);
    const SecretKey amk = SecretKey::random();
    const SecretBytes key = generate_recovery_key();
    auto wrap = take("recovery wrap", build_recovery_wrap(amk, key.text(), random_salt(), KdfParams{}));
    check("8 MiB vault", create_database(store, amk, std::move(wrap), records_of_run(0, 26000)));
  }
  std::pair<Figure, Figure> figures;
  for (int run = 0; run < 16; ++run) {
    const bool due = run % 2 == 0;
    if (due) std::filesystem::remove_all(data / "yedekler");
    auto c = commands::AppCommands::create(data, 2);
    if (!call(*c, "vault_open").ok) fail("start open", VaultError::db);
    const auto start = Clock::now();
    if (!call(*c, "records_list").ok) fail("start listing", VaultError::db);
    (due ? figures.first : figures.second).add(ms_since(start));
    c->vault().background_backup.wait_until_idle();
    c->shutdown();
    if (!std::filesystem::exists(data / "yedekler")) fail("the day's backup", VaultError::io);
  }
  return figures;
}

// A vault of `count` records, locked; with `unreadable`, one more row as a
// newer program could leave it (data stored as a BLOB).
void make_vault(const std::filesystem::path& data, int count, bool unreadable) {
  VaultStore store(data);
  const SecretKey amk = SecretKey::random();
  const SecretBytes key = generate_recovery_key();
  auto wrap = take("recovery wrap", build_recovery_wrap(amk, key.text(), random_salt(), KdfParams{}));
  check("vault", create_database(store, amk, std::move(wrap), records_of_run(0, count)));
  if (!unreadable) return;
  check("open", open_with_device_key(store));
  check("newer row", db_detail::exec(store.unlocked->conn.get(),
                                     "INSERT INTO records VALUES ('obligations', 'yeni', x'7b7d', "
                                     "'2026-01-01T00:00:00.000Z')"));
  lock_vault(store);
}

struct ListingFigures {
  Figure start;  // records_open and records_list, as the page starts
  Figure later;  // a records_list after those
};

// The start and a later listing on two vaults alike but for one unreadable
// row, in turns; each start is a new program on a locked vault.
std::pair<ListingFigures, ListingFigures> listings_with_and_without_an_unreadable_row(
    const std::filesystem::path& dir, int count) {
  const std::filesystem::path none = dir / "listing-none", one = dir / "listing-one";
  make_vault(none, count, false);
  make_vault(one, count, true);
  std::pair<ListingFigures, ListingFigures> figures;
  // The first run takes the day's backup of each vault and is not counted.
  for (int run = -1; run < 12; ++run) {
    for (auto [data, figure] : {std::pair{&none, &figures.first}, std::pair{&one, &figures.second}}) {
      ListingFigures uncounted;
      if (run < 0) figure = &uncounted;
      auto c = commands::AppCommands::create(*data, 2);
      c->vault().background_backup.wait_until_idle();
      const auto start = Clock::now();
      if (!call(*c, "records_open").ok) fail("records_open", VaultError::db);
      if (!call(*c, "records_list").ok) fail("start listing", VaultError::db);
      figure->start.add(ms_since(start));
      c->vault().background_backup.wait_until_idle();
      for (int again = 0; again < 5; ++again) {
        const auto later = Clock::now();
        if (!call(*c, "records_list").ok) fail("later listing", VaultError::db);
        figure->later.add(ms_since(later));
      }
      c->shutdown();
    }
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / ("pelko-vault-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Never the user's own device secret.
  ScopedDeviceSecretPath device_secret(dir / "config" / "device.key");

  // The encrypted vault, made as a restore makes one, with the default
  // key-derivation parameters.
  VaultStore store(dir / "data");
  {
    const SecretKey amk = SecretKey::random();
    const SecretBytes key = generate_recovery_key();
    const auto salt = random_salt();
    auto wrap = take("recovery wrap", build_recovery_wrap(amk, key.text(), salt, KdfParams{}));
    check("create", create_database(store, amk, std::move(wrap), records_of_run(0, kRecords)));
  }
  check("open", open_with_device_key(store));  // backups are not connected: nothing but the unlock
  DbConnection plain = open_plain(dir / "plain.db");
  check("plain fill", replace_all_records(plain, records_of_run(0, kRecords)));
  const DbConnection* enc = &store.unlocked->conn;

  // records_list of all (the list is released inside the timing, as a call does)
  std::size_t listed = 0;
  const auto list = compare(30, {.body = [&](int) { listed = take("list", list_records(*enc)).size(); }},
                            {.body = [&](int) { take("plain list", list_records(plain)); }});

  // records_write of 1,000 upserts in one call
  std::vector<std::vector<StoredRecord>> batches;
  for (int run = 1; run <= 10; ++run) batches.push_back(records_of_run(run, 1000));
  const auto write = compare(10, {.body = [&](int run) { check("write", write_records(*enc, batches[run], {})); }},
                             {.body = [&](int run) { check("plain write", write_records(plain, batches[run], {})); }});

  // one single-record write
  auto one = [](int run) {
    auto r = sample_record("statements", 5);
    r.data["amount"] = run;
    return std::vector<StoredRecord>{r};
  };
  const auto single = compare(50, {.body = [&](int run) { check("single", write_records(*enc, one(run), {})); }},
                              {.body = [&](int run) { check("plain single", write_records(plain, one(run), {})); }});

  // unlock through this user account: key file, device unwrap, database open
  const auto unlock = compare(
      10, {[&](int) { lock_vault(store); }, [&](int) { check("unlock", open_with_device_key(store)); }},
      {[&](int) { plain.close(); }, [&](int) { plain = open_plain(dir / "plain.db"); }});
  enc = &store.unlocked->conn;

  // the day's automatic backup (none taken yet that day)
  const auto backups = dir / "data" / "yedekler";
  const auto backup = compare(5, {[&](int) { std::filesystem::remove_all(backups); }, [&](int) { auto_backup(store); }},
                              {.body = [&](int) { copy_plain(plain, dir / "plain-backup.db"); }});
  if (!std::filesystem::exists(backups) || std::filesystem::is_empty(backups)) fail("automatic backup", VaultError::io);

  // restore of a backup of the vault into the open vault (with its safety backup)
  const auto backup_file = dir / "restore.tmb";
  check("export", export_backup(*enc, store.unlocked->amk, store.unlocked->keys, dir / "data" / "tmp", backup_file));
  const auto restore = compare(
      5, {.body = [&](int) { check("restore", restore_backup(store, backup_file, std::nullopt)); }},
      {.body = [&](int) {
        DbConnection copy = open_plain(dir / "plain-backup.db");
        const auto records = take("plain restore list", list_records(copy));
        copy.close();
        copy_plain(plain, dir / "plain-safety.db");
        check("plain restore", replace_all_records(plain, records));
      }});

  std::printf("vault of %zu records (folder %s)\n", listed, dir.c_str());
  std::printf("%-28s %9s %9s  %9s %9s  %6s  %s\n", "", "enc best", "enc mean", "plain best", "plain mean", "ratio",
              "target");
  row("records_list, all", list, 100);
  row("records_write, 1,000 upserts", write, 150);
  row("records_write, one record", single, 15);
  row("unlock (device path)", unlock, 200);
  row("the day's automatic backup", backup, 0);
  row("restore into the open vault", restore, 0);
  std::printf("ratio = encrypted best / plain best; targets: list and write ratio <= 1.5\n");

  const auto [due, not_due] = first_listing_with_and_without_the_days_backup(dir);
  std::printf("\nfirst records_list after vault_open, vault of %.1f MiB     best      mean\n",
              static_cast<double>(std::filesystem::file_size(dir / "start-data" / "tesmaron.db")) / (1 << 20));
  std::printf("%-42s %9.2f %9.2f\n", "the day's backup due (taken beside it)", due.best, due.mean());
  std::printf("%-42s %9.2f %9.2f\n", "no backup due", not_due.best, not_due.mean());
  std::printf("ratio due / not due: best %.2f, mean %.2f (target <= 1.2); load average %s\n", due.best / not_due.best,
              due.mean() / not_due.mean(), load_average().c_str());

  // The benchmark portfolio twenty times over holds about 3,700 records.
  constexpr int kPortfolio20 = 3700;
  const auto [clean, odd] = listings_with_and_without_an_unreadable_row(dir, kPortfolio20);
  std::printf("\nvault of %d records (%.1f MiB)                       best      mean\n", kPortfolio20,
              static_cast<double>(std::filesystem::file_size(dir / "listing-one" / "tesmaron.db")) / (1 << 20));
  std::printf("%-42s %9.2f %9.2f\n", "start, no unreadable row", clean.start.best, clean.start.mean());
  std::printf("%-42s %9.2f %9.2f\n", "start, one unreadable row", odd.start.best, odd.start.mean());
  std::printf("%-42s %9.2f %9.2f\n", "later records_list, no unreadable row", clean.later.best, clean.later.mean());
  std::printf("%-42s %9.2f %9.2f\n", "later records_list, one unreadable row", odd.later.best, odd.later.mean());
  std::printf("load average %s\n", load_average().c_str());

  plain.close();
  lock_vault(store);
  if (argc <= 1) std::filesystem::remove_all(dir);
  return 0;
}
