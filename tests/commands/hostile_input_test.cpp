// Calls a careless or hostile caller can send through the real dispatcher:
// arguments nested past the JSON bound, records and calls past their size
// limits, a record an older program let nest too deep, and backup paths that
// turn into something other than a file. Each is refused with a clear reply,
// and the vault keeps answering and opening afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "base/fs_faults.h"
#include "call_helpers.h"
#include "commands/app_commands.h"
#include "commands/call_limits.h"
#include "commands/vault_state.h"
#include "support/temp_dir.h"
#include "vault/crypto/device_protection.h"
#include "vault/db/records.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::call_message;
using testing::error_code;
using testing::message_text;

// `depth` arrays inside one another.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A records_write call whose one record carries `data_text` as its data.
std::string write_args(const std::string& data_text) {
  return R"({"deletes":[],"upserts":[{"entity":"owners","id":"o1","data":)" + data_text + "}]}";
}

// Data nested `depth` levels: an object around arrays.
std::string data_of_depth(std::size_t depth) { return R"({"a":)" + nested_arrays(depth - 1) + "}"; }

// Data whose compact text is exactly `bytes` long.
std::string data_of_size(std::size_t bytes) { return R"({"a":")" + std::string(bytes - 8, 'x') + "\"}"; }

class HostileInput : public ::testing::Test {
 protected:
  fs::path data() const { return dir_.path() / "data"; }
  fs::path out() const { return dir_.path() / "out"; }

  void SetUp() override {
    fs::create_directories(out());
    ASSERT_EQ(call(*commands_, "vault_create").json, "null");
    ASSERT_EQ(call(*commands_, "vault_open").json, "null");
    // The day's backup that follows the open works on files of its own: a
    // file fault armed by a test must meet the command under test, not it.
    commands_->vault().background_backup.wait_until_idle();
  }

  // The vault still lists its records, locks and opens again.
  void expect_vault_usable(const std::string& label) {
    EXPECT_TRUE(call(*commands_, "records_list").ok) << label;
    EXPECT_EQ(call(*commands_, "vault_lock").json, "null") << label;
    EXPECT_EQ(call(*commands_, "vault_open").json, "null") << label;
    EXPECT_TRUE(call(*commands_, "records_list").ok) << label;
  }

  pelko::testing::TempDir dir_;
  vault::ScopedDeviceSecretPath device_secret_{dir_.path() / "config" / "device.key"};
  std::unique_ptr<AppCommands> commands_ = AppCommands::create(data(), 2);
};

TEST_F(HostileInput, NestingAndSizeLimitsOfCallsAndRecords) {
  // The message, its arguments object, "upserts" and the record are four
  // levels around the data: data of 124 levels puts the call exactly at the
  // bound.
  const std::size_t data_at_bound = 124;
  struct Case {
    const char* name;
    const char* command;
    std::string args;
    const char* code;  // "" for success
  };
  const Case cases[] = {
      {"record data at the nesting bound", "records_write", write_args(data_of_depth(data_at_bound)), ""},
      {"record data one level past it", "records_write", write_args(data_of_depth(data_at_bound + 1)), "invalid_input"},
      {"record data 50,000 levels deep", "records_write", write_args(data_of_depth(50'000)), "invalid_input"},
      {"other arguments 65,000 levels deep", "vault_status", R"({"x":)" + nested_arrays(65'000) + "}", "invalid_input"},
      {"record of the largest size", "records_write", write_args(data_of_size(vault::kMaxRecordDataBytes)), ""},
      {"record one byte larger", "records_write", write_args(data_of_size(vault::kMaxRecordDataBytes + 1)),
       "invalid_input"},
      {"call one byte past its limit", "records_write",
       write_args("{}") +
           std::string(kMaxCallMessageBytes + 1 - message_text("records_write", write_args("{}")).size(), ' '),
       "invalid_input"},
  };
  for (const auto& c : cases) {
    const Reply r = call_message(*commands_, c.command, c.args);
    if (*c.code == '\0') {
      EXPECT_EQ(r.json, "null") << c.name;
    } else {
      EXPECT_EQ(error_code(r), c.code) << c.name << ": " << r.json.substr(0, 200);
    }
    expect_vault_usable(c.name);
  }
}

TEST_F(HostileInput, RecordNestedTooDeepByAnOlderProgramIsStillListed) {
  // Stored behind the commands' back, as an older program let it in.
  const std::string deep = data_of_depth(60'000);
  {
    std::lock_guard hold(commands_->vault().mutex);
    sqlite3* db = commands_->vault().store.unlocked->conn.get();
    const std::string sql =
        "INSERT INTO records (entity, id, data, updated_at) VALUES ('owners', 'deep', '" + deep + "', 'x')";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  const Reply listed = call(*commands_, "records_list");
  ASSERT_TRUE(listed.ok);
  EXPECT_EQ(listed.json, R"([{"entity":"owners","id":"deep","data":)" + deep + "}]");
  expect_vault_usable("after the deep record");
  // A backup carries it as stored, and restores it so.
  EXPECT_EQ(call(*commands_, "backup_export", {{"path", (out() / "yedek.tmb").string()}}).json, "null");
  EXPECT_EQ(call(*commands_, "backup_restore", {{"path", (out() / "yedek.tmb").string()}}).json, "null");
  EXPECT_EQ(call(*commands_, "records_list").json, listed.json);
  fs::remove(out() / "yedek.tmb");

  // The page can remove it.
  EXPECT_EQ(call(*commands_, "records_write",
                 {{"upserts", json::array()}, {"deletes", {{{"entity", "owners"}, {"id", "deep"}}}}})
                .json,
            "null");
  EXPECT_EQ(call(*commands_, "records_list").json, "[]");
  EXPECT_EQ(call(*commands_, "backup_export", {{"path", (out() / "yedek.tmb").string()}}).json, "null");
}

// Each path passes (or never meets) the path check and is then no backup
// file: the restore answers at once, and the vault serves the next command.
TEST_F(HostileInput, RestoreRefusesWhatIsNoRegularFileWithoutWaiting) {
  const fs::path fifo = out() / "kuyruk.tmb";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path proc_link = out() / "sayfa.tmb";
  fs::create_symlink("/proc/self/pagemap", proc_link);
  const fs::path swapped = out() / "degisen.tmb";
  pelko::testing::write_text(swapped, "TMBACKUP");

  // Between the path check and the open, the file becomes a FIFO.
  const auto swap_to_fifo = [&](FsStep) {
    fs::remove(swapped);
    ASSERT_EQ(::mkfifo(swapped.c_str(), 0600), 0);
  };
  struct Case {
    const char* name;
    fs::path path;
    bool swap;
    const char* code;
  };
  const Case cases[] = {
      {"a FIFO", fifo, false, "path_not_allowed"},
      // Its size reads 0; it cannot be read in pieces of a backup's prefix.
      {"a link to a /proc file that never ends", proc_link, false, "io"},
      {"a file that becomes a FIFO after the check", swapped, true, "path_not_allowed"},
  };
  for (const auto& c : cases) {
    commands_->vault().background_backup.wait_until_idle();
    std::optional<ScopedFsFault> race;
    if (c.swap) race.emplace(1, FsStep::open, swap_to_fifo, FaultEffect::proceed);
    EXPECT_EQ(error_code(call(*commands_, "backup_restore", {{"path", c.path.string()}})), c.code) << c.name;
    race.reset();
    EXPECT_TRUE(call(*commands_, "records_list").ok) << c.name;
  }
}

}  // namespace
}  // namespace pelko::commands
