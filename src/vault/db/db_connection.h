// An open connection to an encrypted record database. Owns the engine handle
// and closes it when released, with what was learnt of the file through it;
// move-only. Use only under the vault mutex: the connection is opened without
// the engine's own locking.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>

namespace pelko::vault {

class DbConnection {
 public:
  DbConnection() = default;
  explicit DbConnection(sqlite3* handle) : handle_(handle) {}
  ~DbConnection() { close(); }

  DbConnection(DbConnection&& other) noexcept : handle_(other.handle_), whole_checked_at_(other.whole_checked_at_) {
    other.handle_ = nullptr;
    other.whole_checked_at_.reset();
  }
  DbConnection& operator=(DbConnection&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.handle_;
      whole_checked_at_ = other.whole_checked_at_;
      other.handle_ = nullptr;
      other.whole_checked_at_.reset();
    }
    return *this;
  }
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  sqlite3* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  // Closes the connection now; a closed connection may be closed again.
  void close() {
    if (handle_ != nullptr) {
      sqlite3_close_v2(handle_);
      handle_ = nullptr;
    }
    whole_checked_at_.reset();
  }

  // The data version of the file at which the whole file last passed its
  // check on this connection (check_whole_once); none before that.
  std::optional<std::uint32_t> whole_checked_at() const { return whole_checked_at_; }
  void set_whole_checked_at(std::uint32_t version) { whole_checked_at_ = version; }

 private:
  sqlite3* handle_ = nullptr;
  std::optional<std::uint32_t> whole_checked_at_;
};

}  // namespace pelko::vault
