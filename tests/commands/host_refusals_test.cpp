// The command channel's own refusals, as the page meets them. The page shows
// each in Turkish by its shape; the fixture holds one of each as this side
// writes it, and the page's tests read the same file.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_args.h"
#include "commands/command_router.h"

namespace pelko::commands {
namespace {

std::string sample(std::string_view kind) {
  std::ifstream in(PELKO_FIXTURES_DIR "/host-refusals.json");
  for (const auto& row : nlohmann::json::parse(in)) {
    if (row["kind"] == kind) return row["host"].get<std::string>();
  }
  ADD_FAILURE() << "no sample of " << kind;
  return {};
}

TEST(HostRefusals, AreWrittenAsThePageReadsThem) {
  EXPECT_EQ(unknown_command_text("plugin:updater|check"), sample("unknown_command"));
  EXPECT_EQ(invalid_args_text("download_and_install", "rid", wrong_kind_reason("a number", nlohmann::json("7"))),
            sample("invalid_args"));
  EXPECT_EQ(arguments_not_object_text("vault_open"), sample("arguments_not_object"));
  EXPECT_EQ(abnormal_end_text("plugin:updater|check"), sample("abnormal_end"));
  EXPECT_EQ(closing_text("records_write"), sample("closing"));
}

}  // namespace
}  // namespace pelko::commands
