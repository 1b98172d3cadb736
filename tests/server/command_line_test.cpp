// pelko-server as an operator runs it: what it answers before and at start.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace pelko::server::testing {
namespace {

// exit_code stays -1 when the program could not be started or did not exit by itself, so it
// matches none of the codes expected below.
struct Run {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

// The arguments pass through a shell unquoted: spaces separate them, and an empty string means no
// arguments.
Run run_server(const std::string& arguments) {
  Run r;
  FILE* out = ::popen((std::string(PELKO_SERVER_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
  if (out == nullptr) return r;
  char buffer[4096];
  // Reads to end of file before pclose; closing earlier could break the pipe under a server that
  // is still writing.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) r.output.append(buffer, n);
  const int status = ::pclose(out);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CommandLineTest, HelpVersionAndMistakesAreAnsweredWithoutReadingSettings) {
  struct Case {
    const char* arguments;
    int exit_code;
    const char* output_starts;
  };
  // Exit code 0 is for what was asked for, 2 for wrong usage. "--migrate" without a settings file
  // counts as wrong usage.
  const Case cases[] = {
      {"--help", 0, "usage: pelko-server [--migrate] <settings.json>\n"},
      {"-h", 0, "usage: pelko-server"},
      {"--version", 0, "pelko-server " PELKO_SERVER_VERSION "\n"},
      {"", 2, "usage: pelko-server"},
      {"--verbose", 2, "usage: pelko-server"},
      {"--migrate", 2, "usage: pelko-server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto r = run_server(c.arguments);
    EXPECT_EQ(r.exit_code, c.exit_code);
    // Compares the beginning only, so the short entries hold even when more usage text follows.
    EXPECT_TRUE(r.output.starts_with(c.output_starts)) << r.output;
  }
}

TEST(CommandLineTest, ADatabaseThatCannotBeReachedIsReportedWithTheReasonWhy) {
  ::pelko::testing::TempDir dir("pelko-cli");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // server reads it.
  std::ofstream(dir / "code.key") << "kod-anahtari-0123456789abcdef-0123456789";
  // libpq takes a host starting with a slash as a socket directory. This one does not exist, so
  // the connection fails at once without any network.
  const nlohmann::json settings = {{"database", "host=" + (dir / "no-database-here").string() + " dbname=pelko"},
                                   {"publishable_keys", {"pelko_pk_0123456789abcdefghijklmnopqrstuvwxyzAB"}},
                                   {"code_key_file", (dir / "code.key").string()},
                                   {"mail", {{"drop_folder", dir.path().string()}}}};
  std::ofstream(dir / "server.json") << settings.dump();
  // Migrating and serving must both report the failure, and with 1 rather than the 2 of wrong
  // usage.
  for (const std::string& arguments : {"--migrate " + (dir / "server.json").string(), (dir / "server.json").string()}) {
    SCOPED_TRACE(arguments);
    const auto r = run_server(arguments);
    EXPECT_EQ(r.exit_code, 1);
    // libpq's own reason, on the one line the server writes.
    EXPECT_NE(r.output.find("the database cannot be reached: connection to server on socket"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("No such file or directory"), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace pelko::server::testing
