// Changing the key of an open record database and writing encrypted copies.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/result.h"
#include "vault/db/db_connection.h"
#include "vault/db/sqlcipher_key.h"

namespace pelko::vault {

// Re-encrypts the whole database under `new_key` and reads it back, from
// the file itself, under the new key. A rewrite that did not complete (the
// engine then keeps the old key) is `db`; the connection must then be closed,
// since it may hold the new key for writing while the file is under the old.
Status rekey_database(const DbConnection& conn, DbKey new_key);

// The free space a rekey of the database at `path` needs: the engine keeps
// every page of it in its rollback journal until the rewrite is complete.
std::uint64_t rekey_room_needed(const std::filesystem::path& path);

// Writes a complete copy of the database, encrypted under `export_key` and
// with the same schema version, to `destination`, which must not exist yet
// (`io` otherwise; an existing file is left untouched). On failure the
// created file stays for the caller to remove.
Status export_database_copy(const DbConnection& conn, const std::filesystem::path& destination,
                            DbKey export_key);

}  // namespace pelko::vault
