// The commands the page calls, with their arguments in the order they are
// read, each running under the vault mutex. records_list names the rows it
// cannot read instead of failing on them (see its handler).
#pragma once

#include <vector>

#include "commands/command_router.h"
#include "commands/vault_state.h"

namespace pelko::commands {

// Largest CSV template text sablon_kaydet writes, in UTF-8 bytes.
inline constexpr std::size_t kTemplateMaxBytes = 65536;

std::vector<CommandEntry> vault_commands(SharedVault& vault);

// Locks the vault and releases the instance lock; for the end of the process.
void close_vault(SharedVault& vault);

}  // namespace pelko::commands
