/*
 * Answers free space from a process-wide override when one is set, else from statvfs; both checks
 * compare that one answer with the bytes needed.
 */
#include "base/disk_space.h"

#include <atomic>

#include <sys/statvfs.h>

namespace pelko {
namespace {

constexpr std::uint64_t kNoOverride = UINT64_MAX;
std::atomic<std::uint64_t> g_override{kNoOverride};

}  // namespace

std::optional<std::uint64_t> available_bytes(const std::filesystem::path& path) {
  if (const std::uint64_t forced = g_override.load(); forced != kNoOverride) return forced;
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4,096,000.
  return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

Status require_free_space(const std::filesystem::path& path, std::uint64_t needed) {
  const auto free = available_bytes(path);
  // Strictly less: with 100 bytes free, needing 100 passes and needing 101 is refused.
  if (free && *free < needed) return VaultError::disk_full;
  return Status::Ok();
}

VaultError explain_by_free_space(VaultError error, const std::filesystem::path& path, std::uint64_t needed) {
  if (error != VaultError::io && error != VaultError::db) return error;
  const auto free = available_bytes(path);
  return free && *free < needed ? VaultError::disk_full : error;
}

ScopedAvailableBytes::ScopedAvailableBytes(std::uint64_t bytes) {
  const std::uint64_t before = g_override.exchange(bytes);
  // The marker value becomes an empty previous_, which the destructor's value_or turns back into
  // no override.
  if (before != kNoOverride) previous_ = before;
}

ScopedAvailableBytes::~ScopedAvailableBytes() { g_override.store(previous_.value_or(kNoOverride)); }

}  // namespace pelko
