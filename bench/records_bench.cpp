// Prints how long the record database takes for the page's common calls:
// listing 10,000 records (read into values, and as the text the page's
// records_list reads), one write of 1,000 upserts, and a single upsert.
// Usage: records-bench [folder]   (default: a fresh folder under /tmp)
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"

namespace {

using namespace pelko;
using namespace pelko::vault;
using pelko::bench::Clock;
using pelko::bench::Figure;
using pelko::bench::ms_since;
using pelko::bench::print_figure;
using pelko::bench::sample_record;

}  // namespace

// The measurements share one connection and build on each other: the bulk writes supply the rows
// that both listings read, and the single upserts come last so their extra ids stay out of the
// listed count.
int main(int argc, char** argv) {
  const std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / ("pelko-records-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "bench.db";
  // A folder given by the caller may hold the database of an earlier run, whose rows would inflate
  // the listings; removing a file that is not there is no error.
  std::filesystem::remove(path);

  std::array<std::uint8_t, 32> key{};
  // A fixed pattern, the same on every run; the cast wraps modulo 256, so i = 20 gives 261, stored
  // as 5.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 1);
  auto conn = open_encrypted_db(path, key, true);
  if (!conn.ok()) {
    std::fprintf(stderr, "open failed: %s\n", std::string(error_code_name(conn.error())).c_str());
    return 1;
  }

  // 10,000 records, written 1,000 per call; each call is timed.
  const char* entities[] = {"statements", "obligations", "payments", "card_terms", "balance_snapshots"};
  Figure bulk;
  for (int call = 0; call < 10; ++call) {
    std::vector<StoredRecord> upserts;
    // Ids run from 0 to 9,999 without repeats: call 3, i 7 gives 3007, and 3007 % 5 picks
    // "payments". Building the batch stays outside the timer.
    for (int i = 0; i < 1000; ++i) upserts.push_back(sample_record(entities[(call * 1000 + i) % 5], call * 1000 + i));
    const auto start = Clock::now();
    if (!write_records(*conn, upserts, {}).ok()) return 1;
    bulk.add(ms_since(start));
  }

  Figure list;
  std::size_t listed = 0;
  for (int run = 0; run < 10; ++run) {
    const auto start = Clock::now();
    auto records = list_records(*conn);
    // Taken before the records are destroyed, so freeing them is not counted.
    list.add(ms_since(start));
    if (!records.ok()) return 1;
    listed = records->size();
  }

  Figure listing;
  for (int run = 0; run < 10; ++run) {
    const auto start = Clock::now();
    auto text = list_records_json(*conn);
    listing.add(ms_since(start));
    if (!text.ok()) return 1;
  }

  Figure single;
  for (int run = 0; run < 50; ++run) {
    // Five ids take turns, so runs 0 to 4 write new ids and the other 45 write over them, each
    // with a different amount.
    auto record = sample_record("statements", 100000 + run % 5);
    record.data["amount"] = run;
    const auto start = Clock::now();
    if (!write_records(*conn, {record}, {}).ok()) return 1;
    single.add(ms_since(start));
  }

  std::printf("records database (%zu records listed, folder %s)\n", listed, dir.c_str());
  print_figure("list 10,000 records", list, 100);
  print_figure("list 10,000 records for the page", listing, 100);
  print_figure("one write of 1,000 upserts", bulk, 150);
  print_figure("single upsert", single, 15);

  conn->close();
  // Only the default folder is deleted; one named by the caller keeps its bench.db.
  if (argc <= 1) std::filesystem::remove_all(dir);
  return 0;
}
