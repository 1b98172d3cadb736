// An open connection to an encrypted record database. Owns the engine handle
// and closes it when released; move-only. Use only under the vault mutex:
// the connection is opened without the engine's own locking.
#pragma once

#include <sqlite3.h>

namespace pelko::vault {

class DbConnection {
 public:
  DbConnection() = default;
  explicit DbConnection(sqlite3* handle) : handle_(handle) {}
  ~DbConnection() { close(); }

  DbConnection(DbConnection&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  DbConnection& operator=(DbConnection&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.handle_;
      other.handle_ = nullptr;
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
  }

 private:
  sqlite3* handle_ = nullptr;
};

}  // namespace pelko::vault
