// The database schema, as numbered steps applied in order at start. Several
// servers may start at once: one advisory lock lets a single one migrate.
#pragma once

#include <string>
#include <vector>

#include <pqxx/pqxx>

namespace pelko::server {

struct Migration {
  int version;
  const char* sql;
};

const std::vector<Migration>& migrations();

// Applies the steps the database does not have yet; throws pqxx errors.
void migrate(pqxx::connection& connection);

}  // namespace pelko::server
