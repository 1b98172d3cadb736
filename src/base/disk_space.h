// How much room the file system holding a path has left, and refusing work
// that needs more than that before it starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/result.h"

namespace pelko {

// The bytes an unprivileged writer may still use on the file system that
// holds `path`; nullopt when the file system does not say.
std::optional<std::uint64_t> available_bytes(const std::filesystem::path& path);

// `disk_full` when the file system holding `path` reports less than `needed`
// bytes free. A file system that does not report its room lets the work go
// ahead: the work itself still fails cleanly when it runs out.
Status require_free_space(const std::filesystem::path& path, std::uint64_t needed);

// A failure the file system or the database engine reported only as `io` or
// `db` (the engine answers a full disk in the middle of a rewrite or a copy
// with a general error) is `disk_full` when the file system holding `path`
// has less than `needed` bytes left; any other code stays as it is.
VaultError explain_by_free_space(VaultError error, const std::filesystem::path& path, std::uint64_t needed);

// For tests: every available_bytes() answers `bytes` while this lives.
class ScopedAvailableBytes {
 public:
  explicit ScopedAvailableBytes(std::uint64_t bytes);
  ~ScopedAvailableBytes();
  ScopedAvailableBytes(const ScopedAvailableBytes&) = delete;
  ScopedAvailableBytes& operator=(const ScopedAvailableBytes&) = delete;

 private:
  std::optional<std::uint64_t> previous_;
};

}  // namespace pelko
