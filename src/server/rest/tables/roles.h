// The roles a member holds in a unit and which records each may write. The
// page keeps its own copy (web/sync/roles.ts), and the database's check on
// `uyelikler.rol` (db/migrations.cpp) spells the roles out once more;
// fixtures/roles.json holds the one table all three are tested against, so
// the copies cannot drift.
#pragma once

#include <string_view>

namespace pelko::server::rest {

// "sahip", "duzenleyici", "muhasebeci" or "goruntuleyici".
bool is_role(std::string_view role);

// Whether `role` may write records of `entity`: owners and editors all,
// bookkeepers only payments, viewers and anything else none.
bool role_may_write(std::string_view role, std::string_view entity);

// Whether `role` may write records of any entity at all.
bool role_writes_records(std::string_view role);

}  // namespace pelko::server::rest
