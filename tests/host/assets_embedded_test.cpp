// The table compiled into the program holds exactly the files of the built page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/asset_table.h"

namespace fs = std::filesystem;

// Compares the table built into the program with the folder of the built page, first by sorted key
// list and then by content. The lists must match before the second loop runs, so each key there
// names a file that exists.
TEST(EmbeddedAssets, EveryEntryDecodesToItsDistFile) {
  const fs::path dist = PELKO_WEB_DIST;
  const auto& table = pelko::assets::embedded_assets();

  std::vector<std::string> on_disk;
  if (fs::is_directory(dist))
    for (const auto& e : fs::recursive_directory_iterator(dist))
      if (e.is_regular_file()) on_disk.push_back("/" + fs::relative(e.path(), dist).generic_string());
  std::vector<std::string> embedded;
  for (std::string_view k : table.keys()) embedded.emplace_back(k);
  std::sort(on_disk.begin(), on_disk.end());
  std::sort(embedded.begin(), embedded.end());
  ASSERT_EQ(embedded, on_disk) << "rebuild after the front end changed";

  // The leading slash has to go, because joining a path that starts with one would drop dist.
  for (const std::string& key : embedded) {
    std::ifstream in(dist / key.substr(1), std::ios::binary);
    std::ostringstream want;
    want << in.rdbuf();
    auto got = table.get(key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(*got, want.str()) << key;
  }
}
