/*
 * Converts a KeysFile to and from its JSON text and reads or writes it on disk. Reading goes from
 * bytes through a duplicate-refusing parse to typed fields, then checks the version and that the
 * sealed values are hex; the first problem rejects the whole file, except that a bad db_salt
 * merely reads as absent. Whether a sealed value opens is not known here, since no key is
 * involved. Writing builds the complete text first and then hands it to the atomic write. The KDF
 * converters are also exported on their own.
 */
#include "vault/crypto/keys_file.h"

#include <set>
#include <vector>

#include "base/atomic_write.h"
#include "base/file_io.h"
#include "base/hex.h"
#include "base/json_members.h"

namespace pelko::vault {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view kAlg = "argon2id";

// Parses one JSON value, refusing duplicate member names in any object (the
// plain parser silently keeps the last one).
std::optional<json> parse_without_duplicates(std::span<const std::uint8_t> bytes) {
  // One set of names for each object still open, innermost last, so a name may recur at another
  // depth. {"a":1,"b":{"a":2}} passes, while {"a":1,"a":2} sets the flag.
  std::vector<std::set<std::string>> open_objects;
  bool duplicate = false;
  const json::parser_callback_t check = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case json::parse_event_t::key:
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second) {
          duplicate = true;
        }
        break;
      default:
        break;
    }
    // Returning false would only drop the element from the result and let the parse succeed, so a
    // duplicate is recorded in the flag and refused at the end.
    return true;
  };
  json value = json::parse(bytes.begin(), bytes.end(), check, /*allow_exceptions=*/false);
  // With exceptions off, a syntax error shows up as a discarded value.
  if (value.is_discarded() || duplicate) return std::nullopt;
  return value;
}

// Gives null both for a missing member and for one that is not an object, so callers need a single
// check.
const json* object_member(const json& object, std::string_view name) {
  const json* m = json_member(object, name);
  return m != nullptr && m->is_object() ? m : nullptr;
}

// Absent and null both mean absent.
bool read_optional_text(const json& object, std::string_view name, std::optional<std::string>& out) {
  const json* m = json_member(object, name);
  if (m == nullptr || m->is_null()) {
    out.reset();
    return true;
  }
  // Any other type is an error rather than absence: a number here rejects the whole key file.
  if (!m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

// Accepts two spellings, "argon2id" and {"argon2id": null}; kdf_params_json writes the first. The
// size test comes before begin() is read, so an empty object is refused without touching a member.
bool read_alg(const json& object) {
  const json* m = json_member(object, "alg");
  if (m == nullptr) return false;
  if (m->is_string()) return m->get<std::string>() == kAlg;
  return m->is_object() && m->size() == 1 && m->begin().key() == kAlg && m->begin()->is_null();
}

bool is_hex(const std::string& text) { return hex_decode(text).has_value(); }
// An absent optional passes, as there is nothing to decode.
bool is_hex(const std::optional<std::string>& text) { return !text || is_hex(*text); }

bool read_device_wrap(const json& object, DeviceWrap& out) {
  return read_json_text(object, "kind", out.kind) && read_json_text(object, "blob", out.blob);
}

bool read_recovery_wrap(const json& object, RecoveryWrap& out) {
  const json* kdf = object_member(object, "kdf");
  if (kdf == nullptr) return false;
  const auto params = kdf_params_from_json(*kdf);
  if (!params) return false;
  out.kdf = *params;
  return read_json_text(object, "salt", out.salt) && read_json_text(object, "amk_wrapped", out.amk_wrapped) &&
         read_optional_text(object, "rk_text_wrapped", out.rk_text_wrapped) &&
         read_json_text(object, "created_at", out.created_at);
}

// The database salt: 16 bytes as hex; anything else reads as absent, as the
// salt is only kept to read a damaged file and the next open writes it anew.
constexpr std::size_t kDbSaltBytes = 16;

// Decodes only to check and returns the text, as KeysFile keeps the salt in hex. 32 digits pass;
// 30 digits decode to 15 bytes and read as absent.
std::optional<std::string> read_db_salt(const json& object) {
  const json* m = json_member(object, "db_salt");
  if (m == nullptr || !m->is_string()) return std::nullopt;
  std::string text = m->get<std::string>();
  const auto bytes = hex_decode(text);
  if (!bytes || bytes->size() != kDbSaltBytes) return std::nullopt;
  return text;
}

// The null tests must stay ahead of the dereferences, which the short-circuiting && relies on. On
// false `out` may be partly filled and has to be dropped. Members with other names are ignored,
// and keys_file_text will not write them back.
bool read_keys(const json& object, KeysFile& out) {
  const json* device = object_member(object, "amk_device");
  const json* recovery = object_member(object, "recovery");
  return read_json_u32(object, "version", out.version) && read_json_text(object, "created_at", out.created_at) &&
         device != nullptr && read_device_wrap(*device, out.amk_device) &&
         read_json_text(object, "dbk_wrapped", out.dbk_wrapped) &&
         read_optional_text(object, "dbk_prev_wrapped", out.dbk_prev_wrapped) &&
         recovery != nullptr && read_recovery_wrap(*recovery, out.recovery);
}

}  // namespace

nlohmann::ordered_json kdf_params_json(const KdfParams& params) {
  // The ordered type keeps members in the order they are added, so the order of these lines is the
  // order in the file.
  ordered_json j = ordered_json::object();
  j["alg"] = kAlg;
  j["m_kib"] = params.m_kib;
  j["t"] = params.t;
  j["p"] = params.p;
  return j;
}

// Applies no cost bounds of its own; derive_kek checks them when the parameters are used.
std::optional<KdfParams> kdf_params_from_json(const nlohmann::json& value) {
  KdfParams params;
  if (!value.is_object() || !read_alg(value) || !read_json_u32(value, "m_kib", params.m_kib) ||
      !read_json_u32(value, "t", params.t) || !read_json_u32(value, "p", params.p)) {
    return std::nullopt;
  }
  return params;
}

Result<KeysFile> parse_keys_file(std::span<const std::uint8_t> bytes) {
  // The JSON reader would skip a byte-order mark; the key file never has one.
  if (bytes.size() >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) {
    return VaultError::keys_corrupt;
  }
  const auto value = parse_without_duplicates(bytes);
  if (!value || !value->is_object()) return VaultError::keys_corrupt;
  KeysFile keys;
  if (!read_keys(*value, keys)) return VaultError::keys_corrupt;
  // Read outside read_keys because a bad salt must not fail the file.
  keys.db_salt = read_db_salt(*value);
  // An exact match is required, so a higher version is refused as well as a lower one.
  if (keys.version != kKeysFileVersion) return VaultError::keys_corrupt;
  // Checks only that the text decodes. A wrong length or damaged content shows up later, when the
  // value is opened. db_salt is not listed because read_db_salt has already dropped a bad one.
  if (!is_hex(keys.amk_device.blob) || !is_hex(keys.dbk_wrapped) || !is_hex(keys.recovery.salt) ||
      !is_hex(keys.recovery.amk_wrapped) || !is_hex(keys.dbk_prev_wrapped) ||
      !is_hex(keys.recovery.rk_text_wrapped)) {
    return VaultError::keys_corrupt;
  }
  return keys;
}

std::optional<std::vector<std::uint8_t>> db_salt_of(const KeysFile& keys) {
  if (!keys.db_salt) return std::nullopt;
  auto bytes = hex_decode(*keys.db_salt);
  // Checked again because a KeysFile can also be filled in by code that never went through
  // parse_keys_file.
  if (!bytes || bytes->size() != kDbSaltBytes) return std::nullopt;
  return bytes;
}

Result<KeysFile> read_keys_file(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path, VaultError::not_initialized);
  if (!bytes.ok()) return bytes.error();
  return parse_keys_file(*bytes);
}

Result<std::string> keys_file_text(const KeysFile& keys) {
  ordered_json device = ordered_json::object();
  device["kind"] = keys.amk_device.kind;
  device["blob"] = keys.amk_device.blob;

  ordered_json recovery = ordered_json::object();
  recovery["kdf"] = kdf_params_json(keys.recovery.kdf);
  recovery["salt"] = keys.recovery.salt;
  recovery["amk_wrapped"] = keys.recovery.amk_wrapped;
  // Left out when absent instead of written as null; read_optional_text takes both the same way.
  if (keys.recovery.rk_text_wrapped) recovery["rk_text_wrapped"] = *keys.recovery.rk_text_wrapped;
  recovery["created_at"] = keys.recovery.created_at;

  ordered_json j = ordered_json::object();
  j["version"] = keys.version;
  j["created_at"] = keys.created_at;
  j["amk_device"] = std::move(device);
  j["dbk_wrapped"] = keys.dbk_wrapped;
  if (keys.dbk_prev_wrapped) j["dbk_prev_wrapped"] = *keys.dbk_prev_wrapped;
  if (keys.db_salt) j["db_salt"] = *keys.db_salt;
  j["recovery"] = std::move(recovery);
  // dump throws when a string is not valid UTF-8, and the catch turns that into an ordinary error
  // result.
  try {
    return j.dump(2);
  } catch (const nlohmann::json::exception&) {
    return VaultError::io;
  }
}

Status write_keys_file(const KeysFile& keys, const std::filesystem::path& path) {
  // The text is complete before the write starts, so a failure to build it leaves the file on disk
  // untouched.
  auto text = keys_file_text(keys);
  if (!text.ok()) return text.error();
  return write_file_atomic(path, *text);
}

}  // namespace pelko::vault
