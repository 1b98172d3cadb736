#include "vault/db/records.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/hex.h"
#include "base/json_check.h"
#include "base/json_parse.h"
#include "base/json_text.h"
#include "base/timestamp.h"
#include "vault/db/json_equal.h"
#include "vault/db/open_db.h"
#include "vault/db/sqlite_support.h"

namespace pelko::vault {
namespace {

using db_detail::map_sqlite_error;
using db_detail::Statement;

constexpr std::string_view kPayments = "payments";

constexpr std::string_view kSelectData = "SELECT data FROM records WHERE entity = ?1 AND id = ?2";
constexpr std::string_view kInsert = "INSERT INTO records (entity, id, data, updated_at) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kUpsert =
    "INSERT INTO records (entity, id, data, updated_at) VALUES (?1, ?2, ?3, ?4)\n"
    "             ON CONFLICT (entity, id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at";
constexpr std::string_view kDelete = "DELETE FROM records WHERE entity = ?1 AND id = ?2";

// Compact JSON text of a record's data; nullopt when it cannot be written
// (a string that is not valid UTF-8, nesting past the JSON bound, whose
// writing would overflow the stack).
std::optional<std::string> data_text(const nlohmann::json& data) {
  if (json_depth(data) > kJsonMaxDepth) return std::nullopt;
  try {
    return data.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

Status bind_and_run(Statement& stmt, std::string_view entity, std::string_view id) {
  stmt.bind_text(1, entity);
  stmt.bind_text(2, id);
  const int rc = stmt.run();
  return rc == SQLITE_DONE ? Status{} : Status{map_sqlite_error(rc)};
}

Status write_row(Statement& stmt, std::string_view entity, std::string_view id, std::string_view data,
                 std::string_view stamp) {
  stmt.bind_text(3, data);
  stmt.bind_text(4, stamp);
  return bind_and_run(stmt, entity, id);
}

// Compares every payment upsert with its stored row before anything is
// written. Returns the ids whose stored data is already equal: those rows,
// and their updated_at, must stay as they are.
Result<std::unordered_set<std::string_view>> check_payments(sqlite3* db, const std::vector<StoredRecord>& upserts) {
  std::unordered_set<std::string_view> unchanged;
  Statement select;
  bool prepared = false;
  for (const auto& up : upserts) {
    if (up.entity != kPayments) continue;
    if (!prepared) {
      if (const int rc = select.prepare(db, kSelectData); rc != SQLITE_OK) return map_sqlite_error(rc);
      prepared = true;
    }
    select.bind_text(1, up.entity);
    select.bind_text(2, up.id);
    const int rc = sqlite3_step(select.get());
    if (rc == SQLITE_ROW) {
      auto text = db_detail::column_text(select.get(), 0);
      if (!text.ok()) return text.error();
      const auto stored = parse_json_bounded(*text);
      if (!stored.value) return VaultError::db;
      if (!json_structurally_equal(*stored.value, up.data)) return VaultError::payments_modify_forbidden;
      unchanged.insert(up.id);
    } else if (rc != SQLITE_DONE) {
      return map_sqlite_error(rc);
    }
    sqlite3_reset(select.get());
  }
  return unchanged;
}

// One number the engine reports about the main database.
Result<std::uint64_t> pragma_number(sqlite3* db, std::string_view pragma) {
  Statement stmt;
  if (const int rc = stmt.prepare(db, pragma); rc != SQLITE_OK) return map_sqlite_error(rc);
  const int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return map_sqlite_error(rc);
  return static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 0));
}

// The bytes of the pages in use (all pages less the free ones), as seen
// inside the running transaction.
Result<std::uint64_t> used_bytes(sqlite3* db) {
  const auto pages = pragma_number(db, "PRAGMA page_count");
  if (!pages) return pages.error();
  const auto free_pages = pragma_number(db, "PRAGMA freelist_count");
  if (!free_pages) return free_pages.error();
  const auto page_size = pragma_number(db, "PRAGMA page_size");
  if (!page_size) return page_size.error();
  return (*pages - std::min(*pages, *free_pages)) * *page_size;
}

Status write_in_transaction(sqlite3* db, const std::vector<StoredRecord>& upserts,
                            const std::vector<std::string>& texts, const std::vector<RecordKey>& deletes,
                            std::string_view stamp, std::uint64_t max_vault_bytes) {
  PELKO_TRY(db_detail::exec(db, "BEGIN DEFERRED"));
  const auto before = used_bytes(db);
  if (!before) return before.error();
  auto unchanged = check_payments(db, upserts);
  if (!unchanged.ok()) return unchanged.error();

  if (!upserts.empty()) {
    Statement upsert;
    if (const int rc = upsert.prepare(db, kUpsert); rc != SQLITE_OK) return map_sqlite_error(rc);
    for (std::size_t i = 0; i < upserts.size(); ++i) {
      const auto& up = upserts[i];
      if (up.entity == kPayments && unchanged->contains(up.id)) continue;
      PELKO_TRY(write_row(upsert, up.entity, up.id, texts[i], stamp));
    }
  }
  if (!deletes.empty()) {
    Statement del;
    if (const int rc = del.prepare(db, kDelete); rc != SQLITE_OK) return map_sqlite_error(rc);
    for (const auto& key : deletes) PELKO_TRY(bind_and_run(del, key.entity, key.id));
  }
  const auto after = used_bytes(db);
  if (!after) return after.error();
  if (*after > max_vault_bytes && *after > *before) return VaultError::vault_too_large;
  return db_detail::exec(db, "COMMIT");
}

Status replace_in_transaction(sqlite3* db, const std::vector<StoredRecord>& records, std::string_view stamp) {
  PELKO_TRY(db_detail::exec(db, "BEGIN DEFERRED"));
  PELKO_TRY(db_detail::exec(db, "DELETE FROM records"));
  Statement insert;
  if (const int rc = insert.prepare(db, kInsert); rc != SQLITE_OK) return map_sqlite_error(rc);
  for (const auto& record : records) {
    const auto text = data_text(record.data);
    if (!text) return VaultError::backup_corrupt;
    PELKO_TRY(write_row(insert, record.entity, record.id, *text, stamp));
  }
  return db_detail::exec(db, "COMMIT");
}

// Calls `take(row)` for every stored row of a backup's copy, in key order,
// once its three columns are known to be there; stops with `take`'s failure.
// A row that does not read is `backup_corrupt`.
template <class Take>
Status walk_stored_rows(const DbConnection& source, Take take) {
  Statement stmt;
  int rc = stmt.prepare(source.get(), "SELECT entity, id, data FROM records ORDER BY entity, id");
  if (rc != SQLITE_OK) return VaultError::backup_corrupt;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    for (int col = 0; col < 3; ++col) {
      if (sqlite3_column_type(stmt.get(), col) == SQLITE_NULL) return VaultError::backup_corrupt;
    }
    PELKO_TRY(take(stmt.get()));
  }
  return rc == SQLITE_DONE ? Status() : Status(VaultError::backup_corrupt);
}

Status copy_in_transaction(sqlite3* db, const DbConnection& source, std::string_view stamp) {
  PELKO_TRY(db_detail::exec(db, "BEGIN DEFERRED"));
  PELKO_TRY(db_detail::exec(db, "DELETE FROM records"));
  Statement insert;
  if (const int rc = insert.prepare(db, kInsert); rc != SQLITE_OK) return map_sqlite_error(rc);
  PELKO_TRY(walk_stored_rows(source, [&](sqlite3_stmt* row) {
    // The values as stored, type and bytes alike: nothing is decoded.
    for (int col = 0; col < 3; ++col) sqlite3_bind_value(insert.get(), col + 1, sqlite3_column_value(row, col));
    insert.bind_text(4, stamp);
    const int rc = insert.run();
    return rc == SQLITE_DONE ? Status() : Status(map_sqlite_error(rc));
  }));
  return db_detail::exec(db, "COMMIT");
}

// One column of a listed row as it is stored: text, or the bytes of a value
// of another type (a BLOB another program wrote) with `text` false.
struct Column {
  std::string_view bytes;
  bool text = false;
};

Column column(sqlite3_stmt* stmt, int col) {
  const int type = sqlite3_column_type(stmt, col);
  if (type == SQLITE_NULL) return {};
  // Text is read as text; any other value as its bytes, so its key can be named.
  const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, col))
                                          : sqlite3_column_blob(stmt, col);
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, col));
  return {std::string_view(static_cast<const char*>(bytes), bytes == nullptr ? 0 : size), type == SQLITE_TEXT};
}

// Calls `take(entity, id, data)` for every row in listing order; stops with
// `take`'s failure.
template <class Take>
Status for_each_row(const DbConnection& conn, Take take) {
  Statement stmt;
  int rc = stmt.prepare(conn.get(), "SELECT entity, id, data FROM records ORDER BY entity, id");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    PELKO_TRY(take(column(stmt.get(), 0), column(stmt.get(), 1), column(stmt.get(), 2)));
  }
  return rc == SQLITE_DONE ? Status{} : Status{map_sqlite_error(rc)};
}

// Whether the row's key can be handed out: both parts text, and valid.
bool readable_key(Column entity, Column id) {
  return entity.text && id.text && valid_record_key(entity.bytes, id.bytes);
}

// Why a stored row whose key is `key_readable` cannot be handed out as a
// record, or nullptr when it can. A stored text goes into the listing as it
// stands when it is JSON as the JSON library judges it, checked without
// reading values (a listing checks every stored text, and the library's own
// check was a quarter of the listing's time). The library skips a
// byte-order mark before the value and stops reading at a NUL byte after it;
// inside the listing either one would make the whole of it unreadable, so the
// check refuses both.
const char* unreadable_reason(bool key_readable, Column data) {
  if (!key_readable) return kUnreadableKey;
  if (!data.text) return kUnreadableNotText;
  if (!is_json_text(data.bytes)) return kUnreadableNotJson;
  return nullptr;
}

}  // namespace

Result<std::vector<StoredRecord>> list_records(const DbConnection& conn) {
  std::vector<StoredRecord> records;
  PELKO_TRY(for_each_row(conn, [&](Column entity, Column id, Column data) {
    if (!entity.text || !id.text || !data.text) return Status(VaultError::db);
    auto value = parse_json_bounded(data.bytes);
    if (!value.value) return Status(VaultError::db);
    records.push_back(StoredRecord{std::string(entity.bytes), std::string(id.bytes), std::move(*value.value)});
    return Status{};
  }));
  return records;
}

namespace {

// One element of the listing, appended to `out`; false when the row is
// listed as unreadable.
bool append_listed_row(std::string& out, Column entity, Column id, Column data) {
  // A valid key is UTF-8 as it stands; any other is written as the replies
  // write text, its bad bytes replaced.
  const bool key_valid = readable_key(entity, id);
  const auto append_key = [&](std::string_view part) {
    if (key_valid) {
      append_json_string(out, part);
    } else {
      out.append(json_text(std::string(part)));
    }
  };
  out.append(R"({"entity":)");
  append_key(entity.bytes);
  out.append(R"(,"id":)");
  append_key(id.bytes);
  if (const char* reason = unreadable_reason(key_valid, data)) {
    out.append(R"(,"unreadable":")").append(reason).append("\"}");
    return false;
  }
  out.append(R"(,"data":)").append(data.bytes).push_back('}');
  return true;
}

// A row that does not read may be one another program wrote, or one on a
// damaged page: the cipher hands a page that fails its check on as zeros,
// so a record whose overflow page is damaged reads as a text of NUL bytes
// rather than as a failed read. The whole file is checked then, and only
// then, so damage is named as such and never set aside as a record. The
// check is not repeated while the file stays as it passed: a vault that
// holds a newer program's row would otherwise pay a pass over the whole file
// at every listing. A page that fails its check on a later read changes the
// file's data version, so it is never listed under the earlier pass.
Status unless_damaged(DbConnection& conn, bool unreadable_seen) {
  return unreadable_seen ? check_whole_once(conn) : Status{};
}

// The digest behind records_version, fed row by row. Each column goes in with
// its type and length ahead of its bytes, so no two different rows feed it the
// same bytes.
class RowsDigest {
 public:
  static constexpr std::size_t kBytes = 16;

  RowsDigest() { crypto_generichash_init(&state_, nullptr, 0, kBytes); }

  void add(Column entity, Column id, Column data) {
    for (const Column& c : {entity, id, data}) {
      std::array<std::uint8_t, 9> head{};
      head[0] = c.text ? 1 : 0;
      std::uint64_t size = c.bytes.size();
      for (std::size_t k = 1; k < head.size(); ++k, size >>= 8) head[k] = static_cast<std::uint8_t>(size & 0xff);
      crypto_generichash_update(&state_, head.data(), head.size());
      crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    }
  }

  std::string hex() {
    std::array<std::uint8_t, kBytes> out{};
    crypto_generichash_final(&state_, out.data(), out.size());
    return hex_encode(out);
  }

 private:
  crypto_generichash_state state_{};
};

}  // namespace

Result<std::string> list_records_json(DbConnection& conn) {
  std::string out = "[";
  bool unreadable_seen = false;
  PELKO_TRY(for_each_row(conn, [&](Column entity, Column id, Column data) {
    if (out.size() > 1) out.push_back(',');
    unreadable_seen |= !append_listed_row(out, entity, id, data);
    return Status{};
  }));
  PELKO_TRY(unless_damaged(conn, unreadable_seen));
  out.push_back(']');
  return out;
}

Result<std::string> records_version(DbConnection& conn, std::string* local) {
  RowsDigest digest;
  const std::size_t start = local ? local->size() : 0;
  if (local) local->push_back('[');
  bool unreadable_seen = false;
  PELKO_TRY(for_each_row(conn, [&](Column entity, Column id, Column data) {
    if (!entity.text || entity.bytes != kLocalEntity) {
      digest.add(entity, id, data);
    } else if (local) {
      if (local->size() > start + 1) local->push_back(',');
      unreadable_seen |= !append_listed_row(*local, entity, id, data);
    }
    return Status{};
  }));
  PELKO_TRY(unless_damaged(conn, unreadable_seen));
  if (local) local->push_back(']');
  return digest.hex();
}

Status write_records(const DbConnection& conn, const std::vector<StoredRecord>& upserts,
                     const std::vector<RecordKey>& deletes, std::uint64_t max_vault_bytes) {
  for (const auto& key : deletes) {
    if (key.entity == kPayments) return VaultError::payments_delete_forbidden;
  }
  std::vector<std::string> texts;
  texts.reserve(upserts.size());
  for (const auto& up : upserts) {
    if (!valid_record_key(up.entity, up.id) || !up.data.is_object()) return VaultError::invalid_input;
    auto text = data_text(up.data);
    if (!text || text->size() > kMaxRecordDataBytes) return VaultError::invalid_input;
    texts.push_back(std::move(*text));
  }
  for (const auto& key : deletes) {
    if (!valid_record_key(key.entity, key.id)) return VaultError::invalid_input;
  }
  const std::string stamp = utc_timestamp_millis();

  const Status status = write_in_transaction(conn.get(), upserts, texts, deletes, stamp, max_vault_bytes);
  if (!status.ok()) db_detail::rollback_if_open(conn.get());
  return status;
}

Status replace_all_records(const DbConnection& conn, const std::vector<StoredRecord>& records) {
  for (const auto& record : records) {
    if (!valid_record_key(record.entity, record.id)) return VaultError::backup_corrupt;
  }
  const std::string stamp = utc_timestamp_millis();

  const Status status = replace_in_transaction(conn.get(), records, stamp);
  if (!status.ok()) db_detail::rollback_if_open(conn.get());
  return status;
}

Result<std::size_t> check_all_rows(const DbConnection& source) {
  std::size_t rows = 0;
  PELKO_TRY(walk_stored_rows(source, [&](sqlite3_stmt*) {
    ++rows;
    return Status();
  }));
  return rows;
}

Status copy_all_rows(const DbConnection& dest, const DbConnection& source) {
  const std::string stamp = utc_timestamp_millis();
  const Status status = copy_in_transaction(dest.get(), source, stamp);
  if (!status.ok()) db_detail::rollback_if_open(dest.get());
  return status;
}

}  // namespace pelko::vault
