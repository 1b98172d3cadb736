// The program's own options: which arguments ask for what.
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelko::host {
namespace {

// Runs argument lists through read_command_line and compares the action chosen for each. Arguments
// it doesn't know leave the action at opening the window.
TEST(CommandLine, OwnOptionsAreFoundAndTheRestLeftToGtk) {
  using enum CommandLineAction;
  struct Case {
    std::vector<const char*> args;
    CommandLineAction action;
  };
  // Help wins over version even when it comes second. After "--" nothing counts as an option, and
  // "--versions" shows that names must match whole.
  const Case cases[] = {
      {{}, OpenWindow},
      {{"--display=:1"}, OpenWindow},
      {{"--version"}, PrintVersion},
      {{"--display=:1", "--version"}, PrintVersion},
      {{"--help"}, PrintHelp},
      {{"-h"}, PrintHelp},
      {{"--version", "--help"}, PrintHelp},
      {{"--", "--version"}, OpenWindow},
      {{"--versions"}, OpenWindow},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    EXPECT_EQ(read_command_line(c.args), c.action) << shown;
  }
}

}  // namespace
}  // namespace pelko::host
