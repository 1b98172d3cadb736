// What the desktop client shows for a refusal: its reading of the error body,
// of Retry-After and its rules, so that tests check the text a user ends up
// seeing (web/sync/backend/sunucu-hatasi.ts holds the client's own).
#pragma once

#include <string>

#include "backend_fixture.h"

namespace pelko::server::testing {

std::string client_text(const Reply& reply);

}  // namespace pelko::server::testing
