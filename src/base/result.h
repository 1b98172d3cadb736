// Result of a fallible operation: its value or exactly one error. Code below
// the page never throws across its interface; it returns one of these.
//
// The error is a VaultError unless the caller names another type: the vault
// and the commands share that closed list of codes, while the updater reports
// a Turkish text (updater/update_result.h).
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "base/vault_error.h"

namespace pelko {

template <class T, class E = VaultError>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(implicit)
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(implicit)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const E& error() const { assert(!ok()); return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

// Result of an operation without a value.
template <class E>
class [[nodiscard]] BasicStatus {
 public:
  BasicStatus() = default;
  BasicStatus(E error) : error_(std::move(error)) {}  // NOLINT(implicit)
  static BasicStatus Ok() { return {}; }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const { assert(!ok()); return *error_; }

 private:
  std::optional<E> error_;
};

using Status = BasicStatus<VaultError>;

}  // namespace pelko

// Early return of a failed Status or Result from a function returning a Status
// or Result with the same error type.
#define PELKO_TRY(expr)                                   \
  do {                                                    \
    auto&& pelko_try_r_ = (expr);                         \
    if (!pelko_try_r_.ok()) return pelko_try_r_.error(); \
  } while (0)
