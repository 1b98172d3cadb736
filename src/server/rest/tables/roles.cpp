/*
 * Roles are matched exactly and case-sensitively, so an unknown or empty role gets false from all
 * three functions.
 */
#include "rest/tables/roles.h"

namespace pelko::server::rest {

bool is_role(std::string_view role) {
  return role == "sahip" || role == "duzenleyici" || role == "muhasebeci" || role == "goruntuleyici";
}

bool role_may_write(std::string_view role, std::string_view entity) {
  if (role == "sahip" || role == "duzenleyici") return true;
  return role == "muhasebeci" && entity == "payments";
}

// Asking about payments is enough, since each role that may write anything may write payments.
bool role_writes_records(std::string_view role) { return role_may_write(role, "payments"); }

}  // namespace pelko::server::rest
