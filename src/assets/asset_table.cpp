/*
 * Looks files up by key and decodes them on request; get() goes through find(), so an absent key
 * and an undecodable stream both come back as nothing.
 */
#include "assets/asset_table.h"

#include "assets/brotli_stream.h"
#include "assets/perfect_hash.h"

namespace pelko::assets {

const AssetEntry* AssetTable::find(std::string_view key) const {
  if (slots.empty() || displacements.empty()) return nullptr;
  // The hash sends unknown keys to some slot too, hence the comparison below.
  const AssetEntry& e = slots[perfect_hash_slot(key, displacements, slots.size())];
  return !e.key.empty() && e.key == key ? &e : nullptr;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const AssetEntry* e = find(key);
  if (!e) return std::nullopt;
  return brotli_decompress(e->brotli);
}

std::vector<std::string_view> AssetTable::keys() const {
  std::vector<std::string_view> out;
  for (const AssetEntry& e : slots)
    if (!e.key.empty()) out.push_back(e.key);
  return out;
}

}  // namespace pelko::assets
