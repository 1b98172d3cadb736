// The success replies of the vault commands whose form is more than a
// stored value: the vault's state and the renewed recovery key.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "vault/store/recovery_ops.h"

namespace pelko::commands {

// The reply of vault_status: "ready" when a vault exists, "new" otherwise.
nlohmann::ordered_json serialize_vault_status(bool exists);

// The success reply of recovery_renew.
std::string serialize_renew_result(const vault::RenewResult& r);

}  // namespace pelko::commands
