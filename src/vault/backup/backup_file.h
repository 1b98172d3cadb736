// Reading and checking a backup file before anything is decrypted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/result.h"
#include "vault/backup/backup_header.h"

namespace pelko::vault {

// A backup file that passed the reader's checks. The prefix (magic, length
// and header text exactly as stored) is the associated data of the payload.
class BackupFile {
 public:
  BackupFile(BackupHeader header, std::vector<std::uint8_t> bytes, std::size_t prefix_size)
      : header_(std::move(header)), bytes_(std::move(bytes)), prefix_size_(prefix_size) {}

  const BackupHeader& header() const { return header_; }
  // The first 12 + N bytes of the file.
  std::span<const std::uint8_t> prefix() const { return std::span(bytes_).first(prefix_size_); }
  // Every byte after the prefix; possibly empty.
  std::span<const std::uint8_t> payload() const { return std::span(bytes_).subspan(prefix_size_); }

 private:
  BackupHeader header_;
  std::vector<std::uint8_t> bytes_;
  std::size_t prefix_size_;
};

// Reads and checks a backup file; the first failing check decides:
//   cannot be opened, metadata cannot be read                io
//   a link, FIFO, device or folder at the path (judged on
//   the opened file; never waited on)                        path_not_allowed
//   reported larger than 256 MiB (not read at all)           backup_corrupt
//   cannot be read                                           io
//   shorter than 12 bytes, wrong magic (nothing more read)   backup_corrupt
//   more than 256 MiB (nothing read past that, whatever
//   size the file system reported)                           backup_corrupt
//   N over 65,536,
//   file shorter than 12 + N                                 backup_corrupt
//   header not one JSON value (128 levels at most, only
//   white space after it), not an object, `format` not
//   "tesmaron-backup"                                        backup_corrupt
//   `format_version` not a positive JSON integer             backup_corrupt
//   `format_version` other than 1                            backup_version
//   a member missing or of the wrong type                    backup_corrupt
//   kdf outside the header bounds                            backup_version
Result<BackupFile> read_backup_file(const std::filesystem::path& path);

// The checks after reading, on a file's whole content.
Result<BackupFile> parse_backup_file(std::vector<std::uint8_t> bytes);

}  // namespace pelko::vault
