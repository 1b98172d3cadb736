// Result of a fallible vault operation: its value or exactly one VaultError.
// Vault code never throws across its interface; it returns one of these.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "vault/store/vault_error.h"

namespace pelko::vault {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(implicit)
  Result(VaultError error) : v_(std::in_place_index<1>, error) {}    // NOLINT(implicit)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  VaultError error() const { assert(!ok()); return std::get<1>(v_); }

 private:
  std::variant<T, VaultError> v_;
};

// Result of an operation without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(VaultError error) : failed_(true), error_(error) {}  // NOLINT(implicit)
  static Status Ok() { return {}; }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  VaultError error() const { assert(failed_); return error_; }

 private:
  bool failed_ = false;
  VaultError error_ = VaultError::io;
};

}  // namespace pelko::vault

// Early return of a failed Status or Result from a function returning Status or Result<U>.
#define PELKO_TRY(expr)                                   \
  do {                                                    \
    auto&& pelko_try_r_ = (expr);                         \
    if (!pelko_try_r_.ok()) return pelko_try_r_.error(); \
  } while (0)
