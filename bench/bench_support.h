// Shared pieces of the benchmark programs: a record of the size the page
// stores, and timing figures.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "vault/db/stored_record.h"

namespace pelko::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A record about the size of a stored statement or obligation (~300 bytes of
// JSON).
inline vault::StoredRecord sample_record(const std::string& entity, int i) {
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
  return vault::StoredRecord{entity, id, std::move(data)};
}

// Best and mean of repeated runs, in milliseconds.
struct Figure {
  double best = 1e9;
  double sum = 0;
  int runs = 0;
  void add(double ms) {
    best = std::min(best, ms);
    sum += ms;
    ++runs;
  }
  double mean() const { return runs > 0 ? sum / runs : 0; }
};

inline void print_figure(const char* what, const Figure& f, double limit) {
  std::printf("%-34s best %8.2f ms  mean %8.2f ms  (limit %.0f ms)\n", what, f.best, f.mean(), limit);
}

}  // namespace pelko::bench
