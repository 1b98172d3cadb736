// Minimal perfect hashing by hash-and-displace: keys are spread over
// first-level buckets, and each bucket gets the displacement that sends all its
// keys to free slots. Look-up costs two hashes and one comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::assets {

std::uint64_t seeded_hash(std::string_view key, std::uint64_t seed);

// Slot of `key` in a table of `slot_count` slots with these displacements.
// `displacements` and `slot_count` must not be empty / zero.
std::size_t perfect_hash_slot(std::string_view key, std::span<const std::uint32_t> displacements,
                              std::size_t slot_count);

struct PerfectHashLayout {
  std::vector<std::uint32_t> displacements;
  std::vector<std::optional<std::size_t>> slots;  // slot -> index into the keys given
};

// Lays out distinct keys (at least one slot even for none).
PerfectHashLayout build_perfect_hash(std::span<const std::string> keys);

}  // namespace pelko::assets
