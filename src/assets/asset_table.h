// The front end's files, compiled into the program as Brotli streams and
// found by a minimal perfect hash over their keys ("/" + path under the built page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::assets {

struct AssetEntry {
  std::string_view key;                          // empty for an unused slot
  std::span<const unsigned char> brotli;         // the file as one Brotli stream
  std::span<const std::string_view> script_hashes;  // "'sha256-…'" of the page's inline scripts
};

// Read-only after construction; safe to share between threads.
struct AssetTable {
  std::span<const AssetEntry> slots;            // indexed by the perfect hash
  std::span<const std::uint32_t> displacements;  // one per first-level bucket

  // The entry stored under `key`, if any: one probe and one exact comparison.
  const AssetEntry* find(std::string_view key) const;
  // The file's bytes, decompressed afresh; nothing when the key is absent or
  // its stream does not decode.
  std::optional<std::string> get(std::string_view key) const;
  // Every key in the table.
  std::vector<std::string_view> keys() const;
};

// The table of the built page as it was when the program was built.
const AssetTable& embedded_assets();

}  // namespace pelko::assets
