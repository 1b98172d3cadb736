/*
 * Compares the vault's status and renewal replies as exact text, so a change in member order or
 * spacing fails.
 */
#include "commands/vault_replies.h"

#include <gtest/gtest.h>

namespace pelko::commands {
namespace {

TEST(VaultReplies, StatusAndRenewResultForms) {
  EXPECT_EQ(serialize_vault_status(true).dump(), R"("ready")");
  EXPECT_EQ(serialize_vault_status(false).dump(), R"("new")");
  // Already text, hence no dump(); a false backupSaved is still written out.
  EXPECT_EQ(serialize_renew_result({"ABCD-EFGH", false}), R"({"recoveryKey":"ABCD-EFGH","backupSaved":false})");
}

}  // namespace
}  // namespace pelko::commands
