// Listing and writing the records of an open record database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vault/db/db_connection.h"
#include "vault/db/stored_record.h"

namespace pelko::vault {

// The largest data one record may hold: its compact JSON text. Far above any
// real item, and small enough that a vault of many such records still fits
// a backup.
inline constexpr std::size_t kMaxRecordDataBytes = std::size_t{1} << 20;

// The most the records together may take in the database (the pages in use,
// as a backup copies them): far below what a backup file may hold (256 MiB),
// so that every vault the writes allow can be backed up and restored.
inline constexpr std::uint64_t kMaxVaultBytes = std::uint64_t{224} << 20;

// Every record, ordered by entity and then id, both compared byte by byte.
// Stored data that is not JSON, or nests deeper than the JSON bound (an older
// program stored such records), is `db`.
Result<std::vector<StoredRecord>> list_records(const DbConnection& conn);

// Why a stored row is listed without its data (the "unreadable" member of
// records_list): its entity or id is not a valid key, or is not text; its data
// is not text (a BLOB); its data text is not one JSON value (trailing
// garbage, invalid UTF-8, a lone surrogate escape, NaN), or carries a
// byte-order mark or a NUL byte, either of which would break the listing.
inline constexpr const char* kUnreadableKey = "key";
inline constexpr const char* kUnreadableNotText = "not_text";
inline constexpr const char* kUnreadableNotJson = "not_json";

// The JSON text of records_list: an array, in the order of list_records, with
// one element per stored row. A readable row is {"entity","id","data"} whose
// data is the stored text as it stands: checked to be JSON but never turned
// into a value, so every record is listed, however deeply it nests. A row that
// cannot be read is {"entity","id","unreadable":<reason above>}, its key
// written with U+FFFD in place of bytes that are not UTF-8; one such row never
// hides the others.
Result<std::string> list_records_json(const DbConnection& conn);

// The entity of the values kept on this one device (the sign-in tokens, the
// sync state, the page's saved start screen): they are no figure's source,
// and the records' version leaves them out.
inline constexpr std::string_view kLocalEntity = "yerel";

// The records' version: a digest (BLAKE2b, 16 bytes, as 32 hex digits) of
// every stored row but the local values, each row's three columns as they are
// stored, in listing order. Any row added, removed or changed, in any column,
// readable or not, gives another version; a local value written gives the
// same. The page keeps what it worked out of the records under this version,
// so a change made by any program, this one's older versions too, tells it
// that the kept figures are no longer the records'. With `local`, the local
// values are appended to it from the same walk, as a JSON array of the
// elements list_records_json would list for them.
Result<std::string> records_version(const DbConnection& conn, std::string* local = nullptr);

// Applies all upserts, then all deletes, in one transaction stamped with one
// time. Refused before anything is written: any delete of a "payments"
// record (`payments_delete_forbidden`), then an invalid key, non-object data,
// data nested deeper than the JSON bound or longer than kMaxRecordDataBytes
// as text (`invalid_input`). A stored payment may be sent again only with
// structurally equal data, which leaves its row untouched; different data is
// `payments_modify_forbidden` and nothing of the call is applied. A write
// that leaves the records taking more than `max_vault_bytes`, and more than
// before it, is `vault_too_large` and nothing of it is applied (a write that
// shrinks an oversized vault goes through).
Status write_records(const DbConnection& conn, const std::vector<StoredRecord>& upserts,
                     const std::vector<RecordKey>& deletes, std::uint64_t max_vault_bytes = kMaxVaultBytes);

// Replaces every record with `records` in one transaction (restoring a
// backup). An invalid key or data that cannot be written is `backup_corrupt`;
// two records with one key are `db`; on any failure the old records stay.
// Payments are replaced like every other record.
Status replace_all_records(const DbConnection& conn, const std::vector<StoredRecord>& records);

// Walks every stored row of a backup's database copy as copy_all_rows reads
// it, without taking any of it in: each row must read, with its entity, id
// and data present. Nothing is interpreted, so a row the listing names
// unreadable passes, as the restore carries it. The number of rows;
// `backup_corrupt` when one does not read.
Result<std::size_t> check_all_rows(const DbConnection& source);

// Replaces every row of `dest` with the rows of `source` exactly as they are
// stored (entity, id and data byte for byte, each with its stored type),
// all stamped with one new time, in one transaction (restoring a backup).
// `backup_corrupt` when a row of `source` does not read; the engine's codes
// for `dest`. On any failure the old rows stay. Payments are replaced like
// every other row.
Status copy_all_rows(const DbConnection& dest, const DbConnection& source);

}  // namespace pelko::vault
