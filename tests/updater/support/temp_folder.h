// A fresh folder under the system's temporary folder, removed with its contents.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <stdlib.h>

namespace pelko::updater::testing {

// Owns its folder, so copying is ruled out: the first copy destroyed would delete the folder under
// the other.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the unique name over the six X characters, so it needs a string it may
    // change.
    std::string pattern = (std::filesystem::temp_directory_path() / "pelko-updater-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // Restores the owner's rights first, since a folder left read-only cannot be emptied. The
    // error code keeps the destructor from throwing.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pelko::updater::testing
