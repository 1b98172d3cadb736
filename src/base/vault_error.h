// Vault error codes: the closed list of failures the vault and the native
// commands report, with the name and Turkish message that reach the page.
// Every Result and Status below the page carries one unless it names another
// error type (base/result.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

namespace pelko {

enum class VaultError : std::uint8_t {
  not_initialized = 0,
  already_exists = 1,
  locked = 2,
  keys_corrupt = 3,
  keys_missing = 4,
  db_plaintext = 5,
  no_sqlcipher = 6,
  db_key_wrong = 7,
  db_missing = 8,
  db_too_new = 9,
  db = 10,
  device_key_failed = 11,
  unsupported_platform = 12,
  recovery_key_invalid = 13,
  recovery_key_wrong = 14,
  backup_corrupt = 15,
  backup_version = 16,
  backup_needs_recovery_key = 17,
  io = 18,
  payments_delete_forbidden = 19,
  invalid_input = 20,
  crypto = 21,
  payments_modify_forbidden = 22,
  in_use = 23,
  recovery_key_hidden = 24,
  path_not_allowed = 25,
  disk_full = 26,
  db_damaged = 27,
  vault_too_large = 28,
  backup_check_failed = 29,
  db_read_only = 30,
  no_access = 31,
};

inline constexpr int kVaultErrorCount = 32;

// The snake_case name of a code; never empty. The only form of a code that
// may appear in a log record.
std::string_view error_code_name(VaultError e);

// The Turkish message sent to the page.
std::string_view error_message(VaultError e);

// {"code": <name>, "message": <message>} with the members in that order.
nlohmann::ordered_json serialize_error(VaultError e);

// A file-system failure becomes `io`, or `disk_full` when the file system
// ran out of space (or of the user's quota); the cause is otherwise dropped.
VaultError io_error_to_vault_error(const std::error_code& ec);

// The same for a C library error number (errno).
VaultError errno_to_vault_error(int error_number);

}  // namespace pelko
