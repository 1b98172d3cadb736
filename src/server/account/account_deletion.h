// "rpc/hesabimi_sil": deletes the caller's account in one transaction.
//
// Every sign-in is revoked; the profile, the recovery copy, the caller's
// memberships and invitations, pairing rows and codes go; units where no
// other member remains go with their records. Units shared with others keep
// their records and their other members: those people's copies must not
// vanish from their devices because one person left. Signing in again with
// the same address makes a new account with a new id.
#pragma once

#include "auth/caller.h"
#include "http/http_message.h"
#include "util/clock.h"

#include <pqxx/pqxx>

namespace pelko::server {

http::Response delete_account(pqxx::work& tx, const Caller& caller, TimePoint now);

}  // namespace pelko::server
