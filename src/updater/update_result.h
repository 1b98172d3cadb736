// Result of an update step: its value, or the Turkish text that tells the user
// why the step failed. The page shows the text after its own prefix
// ("Güncelleme denetlenemedi: " or "Güncelleme kurulamadı: ").
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace pelko::updater {

struct Failure {
  std::string message;
};

template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}    // NOLINT(implicit)
  Outcome(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT(implicit)

  bool ok() const { return v_.index() == 0; }
  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  const std::string& message() const { assert(!ok()); return std::get<1>(v_).message; }
  Failure failure() const { return {message()}; }

 private:
  std::variant<T, Failure> v_;
};

// A step without a value: no message means it worked.
struct Done {};
using StepOutcome = Outcome<Done>;
inline StepOutcome step_ok() { return Done{}; }

}  // namespace pelko::updater
