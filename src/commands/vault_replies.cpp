#include "commands/vault_replies.h"

#include <string_view>

namespace pelko::commands {

nlohmann::ordered_json serialize_vault_status(bool exists) {
  return nlohmann::ordered_json(exists ? "ready" : "new");
}

std::string serialize_renew_result(const vault::RenewResult& r) {
  // Written straight into one buffer of its final size, so no copy of the
  // recovery key is left behind in freed memory (a JSON value and its
  // serialiser would each hold one). The display form is letters, digits and
  // "-": a JSON string as it stands.
  constexpr std::string_view kKeyMember = R"({"recoveryKey":")";
  constexpr std::string_view kSavedMember = R"(","backupSaved":)";
  std::string out;
  out.reserve(kKeyMember.size() + r.recovery_key.size() + kSavedMember.size() + 6);
  out.append(kKeyMember).append(r.recovery_key).append(kSavedMember);
  out.append(r.backup_saved ? "true}" : "false}");
  return out;
}

}  // namespace pelko::commands
