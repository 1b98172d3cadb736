// What a damaged record database still holds, read page by page without the
// engine: every row of the records table on a page that still authenticates
// under the database key (page_cipher.h), wherever the file around it is
// damaged: a first page overwritten, bytes appended past the last whole
// page, a file cut short, pages zeroed, a rollback journal cut mid-record.
// The engine itself refuses such a file whole, or stops at the first page it
// cannot read.
//
// The records table keeps its rows in one b-tree of index pages, each row in
// exactly one cell of a leaf or interior page (its data, past what fits in the
// cell, in a chain of overflow pages). Every page of the file is looked at, so
// a damaged page loses the rows in its own cells and no others. The vault
// runs with secure delete, so pages and cells given up are zeroed and an
// older version of a row is found only in the rollback journal of a write
// that never ended, which holds the pages as they were before it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "vault/db/sqlcipher_key.h"

namespace pelko::vault {

// A column of a salvaged row exactly as stored: its bytes, text or not (a
// BLOB another program wrote).
struct SalvagedValue {
  std::string bytes;
  bool text = true;
  friend bool operator==(const SalvagedValue&, const SalvagedValue&) = default;
};

struct SalvagedRow {
  SalvagedValue entity;
  SalvagedValue id;
  SalvagedValue data;
  SalvagedValue updated_at;
  friend bool operator==(const SalvagedRow&, const SalvagedRow&) = default;
};

// The rows of the database file at `db_path` and of the engine's rollback
// journal at `journal_path` (read when it is there), each page tried under
// each of `keys` in turn (the database key, and the previous one of a
// renewal that did not end), with the salt in the file's first 16 bytes and
// with `kept_salt` (the one the key file keeps, when it is given), so that
// damage to those 16 bytes loses no row. One row per key (entity and id), the one with
// the latest `updated_at`, the file's before the journal's at equal stamps;
// ordered by entity, then id, as the listing orders them: text before BLOB,
// then byte by byte, a prefix before what it begins. A
// file that is missing, empty or opens under none of the keys holds none.
// `io` when a file that is there cannot be read.
Result<std::vector<SalvagedRow>> salvage_rows(const std::filesystem::path& db_path,
                                              const std::filesystem::path& journal_path,
                                              std::span<const DbKey> keys,
                                              std::span<const std::uint8_t> kept_salt = {});

// Whether a page of the database file at `db_path` opens under one of `keys`
// with `salt` (16 bytes) in place of the salt in the file's first 16 bytes:
// then the file is one of these keys' whatever those bytes hold. `io` when
// the file is there but cannot be read.
Result<bool> pages_open_with_salt(const std::filesystem::path& db_path, std::span<const DbKey> keys,
                                  std::span<const std::uint8_t> salt);

}  // namespace pelko::vault
