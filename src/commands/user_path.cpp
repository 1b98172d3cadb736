#include "commands/user_path.h"

#include <linux/magic.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>

#include "base/utf8.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;

bool is_unicode_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = s.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const auto cp = next_scalar(s, i);
    if (!cp) ++i;  // a malformed byte is a character that is not white space
    if (!cp || !is_unicode_white_space(*cp)) {
      begin = std::min(begin, at);
      end = i;
    }
  }
  return begin < end ? s.substr(begin, end - begin) : std::string_view();
}

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The part after the last dot; none for a name without a dot or whose only dot
// leads it (".tmb").
std::optional<std::string_view> extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// Whether `path` lies in `folder` (the folder lies in itself), component by
// component. Both are canonical.
bool lies_in(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || p->native() != f->native()) return false;
  }
  return true;
}

// Reading from the data folder is allowed only below its "yedekler".
bool outside_backups_of(const fs::path& path, const std::optional<fs::path>& root) {
  return root && lies_in(path, *root) && !lies_in(path, *root / "yedekler");
}

}  // namespace

Result<bool> is_network_share(const fs::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return VaultError::io;
  switch (static_cast<std::uint32_t>(info.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

Result<fs::path> check_user_path(std::string_view text, const fs::path& data_dir, PathMode mode,
                                        std::string_view extension, const NetworkShareProbe& network_share) {
  const std::string_view path = trim_white_space(text);
  if (path.empty()) return VaultError::path_not_allowed;
  // A NUL would cut the path short of the extension checked here; "\" is an
  // ordinary name character on Linux, and a path holding one was not meant
  // for this system.
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) {
    return VaultError::path_not_allowed;
  }
  // Absolute, and not "//…", which POSIX leaves to the implementation.
  if (path.front() != '/' || path.starts_with("//")) return VaultError::path_not_allowed;

  // The file name is the last component; trailing separators are ignored.
  const std::string_view trimmed = path.substr(0, path.find_last_not_of('/') + 1);
  const auto slash = trimmed.rfind('/');
  const std::string_view name = trimmed.substr(slash + 1);
  const auto ext = extension_of(name);
  if (!ext || !equals_ascii_case_insensitive(*ext, extension)) return VaultError::path_not_allowed;
  if (name.empty() || name == "." || name == "..") return VaultError::path_not_allowed;
  const std::string_view parent = slash == 0 ? std::string_view("/") : trimmed.substr(0, slash);

  std::error_code ec;
  const fs::path canonical_parent = fs::canonical(fs::path(parent), ec);
  if (ec) return VaultError::io;
  const fs::path target = canonical_parent / fs::path(name);

  auto remote = network_share(canonical_parent);
  if (!remote) return remote.error();
  if (*remote) return VaultError::path_not_allowed;

  // A data folder that cannot be resolved (not made yet) holds no target.
  std::optional<fs::path> root;
  if (fs::path r = fs::canonical(data_dir, ec); !ec) root = std::move(r);

  if (mode == PathMode::writing) {
    if (root && lies_in(target, *root)) return VaultError::path_not_allowed;
    if (fs::is_directory(target, ec)) return VaultError::path_not_allowed;
    return target;
  }

  if (outside_backups_of(target, root)) return VaultError::path_not_allowed;
  fs::path file = fs::canonical(target, ec);
  if (ec) return VaultError::io;
  if (!fs::is_regular_file(file, ec)) return VaultError::path_not_allowed;
  // A link may lead from outside, or from "yedekler", to another vault file.
  if (outside_backups_of(file, root)) return VaultError::path_not_allowed;
  return file;
}

}  // namespace pelko::commands
