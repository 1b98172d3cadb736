// Result of an update step: its value, or the Turkish text that tells the user
// why the step failed. The page shows the text after its own prefix
// ("Güncelleme denetlenemedi: " or "Güncelleme kurulamadı: ").
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace pelko::updater {

struct Failure {
  std::string message;
};

inline Failure fail(std::string_view text) { return {std::string(text)}; }

template <class T>
using Outcome = Result<T, Failure>;

// A step without a value: no failure means it worked.
using StepOutcome = BasicStatus<Failure>;
inline StepOutcome step_ok() { return StepOutcome::Ok(); }

}  // namespace pelko::updater
