/*
 * Checks both halves of a record's key against one rule and writes a record out as JSON. The
 * ordered JSON type keeps insertion order, so the order of the assignments is the order of the
 * output.
 */
#include "vault/db/stored_record.h"

#include "base/utf8.h"

namespace pelko::vault {
namespace {

constexpr std::size_t kMaxKeyBytes = 200;

// Control characters are C0 (below U+0020), DEL and C1 (U+0080 to U+009F).
bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool valid_key_part(std::string_view text) {
  // The limit counts bytes, not characters: 100 two-byte letters fill it.
  if (text.empty() || text.size() > kMaxKeyBytes) return false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // next_scalar has to move pos forward, since nothing else here ends the loop.
    const auto cp = next_scalar(text, pos);
    if (!cp || is_control(*cp)) return false;
  }
  return true;
}

}  // namespace

bool valid_record_key(std::string_view entity, std::string_view id) {
  return valid_key_part(entity) && valid_key_part(id);
}

nlohmann::ordered_json serialize_stored_record(const StoredRecord& record) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["entity"] = record.entity;
  out["id"] = record.id;
  out["data"] = record.data;
  return out;
}

}  // namespace pelko::vault
