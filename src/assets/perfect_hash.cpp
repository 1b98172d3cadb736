/*
 * Assigns each key a slot of its own at build time and finds it again at look-up. Seed 0 hashes a
 * key to a bucket, and that bucket's displacement seeds the second hash, which gives the slot.
 * Building and look-up share these functions, so a change to the hashing or to either table's size
 * invalidates layouts already stored.
 */
#include "assets/perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace pelko::assets {

std::uint64_t seeded_hash(std::string_view key, std::uint64_t seed) {
  // FNV-1a over the bytes, started from the seed and finished with a 64-bit
  // mixer so that nearby seeds give unrelated slots.
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

namespace {

std::size_t bucket_of(std::string_view key, std::size_t bucket_count) {
  return seeded_hash(key, 0) % bucket_count;
}

std::size_t slot_with(std::string_view key, std::uint32_t displacement, std::size_t slot_count) {
  // The + 1 keeps seed 0 for bucket_of, so displacement 0 still gives a different hash.
  return seeded_hash(key, std::uint64_t{displacement} + 1) % slot_count;
}

// One attempt with a given number of slots; empty when some bucket found no
// displacement within the search limit.
std::optional<PerfectHashLayout> try_layout(std::span<const std::string> keys, std::size_t slot_count) {
  // One bucket per four keys, rounded up: 9 keys give 12 / 4 = 3. The minimum of 1 keeps the
  // modulo valid when there are no keys.
  const std::size_t bucket_count = std::max<std::size_t>(1, (keys.size() + 3) / 4);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < keys.size(); ++i) buckets[bucket_of(keys[i], bucket_count)].push_back(i);

  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets are hardest to fit, so they go first while most slots are free; the stable sort
  // keeps ties in index order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHashLayout layout;
  layout.displacements.assign(bucket_count, 0);
  layout.slots.assign(slot_count, std::nullopt);
  constexpr std::uint32_t kSearchLimit = 1u << 20;
  for (std::size_t b : order) {
    if (buckets[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t d = 0; d < kSearchLimit && !placed; ++d) {
      std::vector<std::size_t> taken;
      bool fits = true;
      for (std::size_t k : buckets[b]) {
        std::size_t s = slot_with(keys[k], d, slot_count);
        // A slot may be held by an earlier bucket or by a key of this same bucket. Nothing is
        // written to the layout until the whole bucket fits, so a failed displacement needs no
        // undoing.
        if (layout.slots[s] || std::find(taken.begin(), taken.end(), s) != taken.end()) {
          fits = false;
          break;
        }
        taken.push_back(s);
      }
      if (!fits) continue;
      for (std::size_t j = 0; j < taken.size(); ++j) layout.slots[taken[j]] = buckets[b][j];
      layout.displacements[b] = d;
      placed = true;
    }
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::size_t perfect_hash_slot(std::string_view key, std::span<const std::uint32_t> displacements,
                              std::size_t slot_count) {
  return slot_with(key, displacements[bucket_of(key, displacements.size())], slot_count);
}

PerfectHashLayout build_perfect_hash(std::span<const std::string> keys) {
  // Starts with a quarter more slots than keys and grows on failure: 8 keys try 10, 13, then 17.
  for (std::size_t slot_count = std::max<std::size_t>(1, keys.size() + keys.size() / 4);; slot_count += slot_count / 4 + 1) {
    if (auto layout = try_layout(keys, slot_count)) return std::move(*layout);
    // Equal keys collide under every displacement, so without this bound the loop would not end.
    if (slot_count > 64 * keys.size() + 64) throw std::runtime_error("no perfect hash for these keys (duplicates?)");
  }
}

}  // namespace pelko::assets
