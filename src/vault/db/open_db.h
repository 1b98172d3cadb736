// Opening the encrypted record database and keeping its schema current.
#pragma once

#include <filesystem>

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
// a missing file is `db_missing` unless `create`; an existing file shorter
// than one page opened without `create`, or one whose first page opens but
// whose structure does not hold (cut short), is `db_damaged`; a key that does
// not open it is `db_key_wrong`; an engine without a cipher is
// `no_sqlcipher`; a schema newer than this build is `db_too_new` (the file is
// left as it is).
Result<DbConnection> open_encrypted_db(const std::filesystem::path& path, DbKey key, bool create);

// Reads the schema list, which needs the right key; the count itself is of
// no interest.
Result<long long> check_db_key(const DbConnection& conn);

// The schema version in the database header.
Result<int> read_user_version(const DbConnection& conn);

// Brings a new (version 0) database to the current schema in one
// transaction; a current one is left alone; a newer one is `db_too_new`.
Status migrate(const DbConnection& conn);

}  // namespace pelko::vault
