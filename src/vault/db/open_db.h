// Opening the encrypted record database and keeping its schema current.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/result.h"
#include "vault/db/db_connection.h"
#include "vault/db/sqlcipher_key.h"

namespace pelko::vault {

// The newest schema version this build knows (the database's user_version).
inline constexpr int kSchemaVersion = 1;

// True when the file starts with the 16-byte header of an unencrypted
// database. A missing file is false; a shorter file is false; a file that
// cannot be opened or read is `io`.
Result<bool> is_plaintext_sqlite(const std::filesystem::path& path);

// Opens the database at `path` under `key` and brings its schema up to date.
// An unencrypted file is refused before the engine sees it (`db_plaintext`);
// a missing file is `db_missing` unless `create`; a file that cannot be
// opened for lack of access is `no_access`. An existing file (without
// `create`) is `db_damaged` when it is shorter than one page, when its first
// page opens but it is not made of whole pages or its structure does not
// hold (cut short), when its first page does not open but later pages do
// under the key, and when it holds no schema (emptied); it is `db_read_only`
// when the engine may only read it. A key that does not open the file is
// `db_key_wrong`; an engine without a cipher is `no_sqlcipher`; a schema
// newer than this build is `db_too_new` (the file is left as it is). A
// rollback journal beside an existing file (a write that never ended, which
// the engine rolls back as far as the journal is whole) has the file checked
// whole (check_whole) before it is used: `db_damaged` when it does not hold.
Result<DbConnection> open_encrypted_db(const std::filesystem::path& path, DbKey key, bool create);

// The salt the engine read from the file's first 16 bytes when its first
// page opened (or made for a new file): with the key, what every page's
// authentication is derived from.
Result<std::vector<std::uint8_t>> database_salt(const DbConnection& conn);

// Reads the schema list, which needs the right key; the count itself is of
// no interest.
Result<long long> check_db_key(const DbConnection& conn);

// The schema version in the database header.
Result<int> read_user_version(const DbConnection& conn);

// The database holds a schema: this program's version and its records
// table, or a newer program's version. `db_damaged` otherwise (a file
// emptied under the running program reads as a database without either).
Status check_schema(const DbConnection& conn);

// Reads the whole database: its schema (check_schema), every page's
// authentication under the key (the engine's cipher check: a page cut
// short, overwritten or zeroed fails it), and its structure and order (the
// engine's integrity check). `db_damaged` when any of them fails; other failures of the
// engine are mapped as usual. Costs a pass over the whole file.
Status check_whole(const DbConnection& conn);

// check_whole, unless the file passed it on this connection and has not
// changed since, as far as the last read on the connection found. A pass is
// remembered with the file's data version, which the engine changes with every
// commit, through this connection or any other, and when a page fails to
// decrypt; a failure is never remembered. Damage that reaches the file with
// none of these (bytes changed on disk under the open connection, on a page no
// read has met since) is found once the data changes or the file is opened
// again.
Status check_whole_once(DbConnection& conn);

// The code for a failed read or write on an open database: a failure the
// engine reports only as `db` (a page that does not decrypt) or as a file
// that is not a database is checked with check_whole, and is `db_damaged`
// when the file is; any other code, and one the check does not confirm,
// stays as it is.
VaultError explain_failure(const DbConnection& conn, VaultError failure);

// Brings a new (version 0) database to the current schema in one
// transaction; a current one is left alone; a newer one is `db_too_new`.
Status migrate(const DbConnection& conn);

}  // namespace pelko::vault
