// Prints how long the record database takes for the page's common calls:
// listing 10,000 records, one write of 1,000 upserts, and a single upsert.
// Usage: records-bench [folder]   (default: a fresh folder under /tmp)
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "vault/db/open_db.h"
#include "vault/db/records.h"

namespace {

using namespace pelko::vault;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A record about the size of a stored statement or obligation.
StoredRecord sample(const std::string& entity, int i) {
  char id[48];
  std::snprintf(id, sizeof id, "4f1c2a9e-0000-4000-8000-%012d", i);
  nlohmann::json data = {
      {"id", id},
      {"card_id", "9b2e7c41-1111-4000-8000-000000000001"},
      {"period", "2024-05"},
      {"statement_date", "2024-05-12"},
      {"due_date", "2024-05-22"},
      {"amount", 1234567 + i},
      {"minimum", 246913},
      {"status", "exact"},
      {"note", "Mayıs ekstresi"},
      {"rates", {{"purchase_bp", 425}, {"cash_bp", 450}}},
  };
  return StoredRecord{entity, id, std::move(data)};
}

struct Figure {
  double best = 1e9;
  double sum = 0;
  int runs = 0;
  void add(double ms) {
    best = std::min(best, ms);
    sum += ms;
    ++runs;
  }
};

void print(const char* what, const Figure& f, double limit) {
  std::printf("%-34s best %8.2f ms  mean %8.2f ms  (limit %.0f ms)\n", what, f.best, f.sum / f.runs, limit);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / ("pelko-records-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "bench.db";
  std::filesystem::remove(path);

  std::array<std::uint8_t, 32> key{};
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
    for (int i = 0; i < 1000; ++i) upserts.push_back(sample(entities[(call * 1000 + i) % 5], call * 1000 + i));
    const auto start = Clock::now();
    if (!write_records(*conn, upserts, {}).ok()) return 1;
    bulk.add(ms_since(start));
  }

  Figure list;
  std::size_t listed = 0;
  for (int run = 0; run < 10; ++run) {
    const auto start = Clock::now();
    auto records = list_records(*conn);
    list.add(ms_since(start));
    if (!records.ok()) return 1;
    listed = records->size();
  }

  Figure single;
  for (int run = 0; run < 50; ++run) {
    auto record = sample("statements", 100000 + run % 5);
    record.data["amount"] = run;
    const auto start = Clock::now();
    if (!write_records(*conn, {record}, {}).ok()) return 1;
    single.add(ms_since(start));
  }

  std::printf("records database (%zu records listed, folder %s)\n", listed, dir.c_str());
  print("list 10,000 records", list, 100);
  print("one write of 1,000 upserts", bulk, 150);
  print("single upsert", single, 15);

  conn->close();
  if (argc <= 1) std::filesystem::remove_all(dir);
  return 0;
}
