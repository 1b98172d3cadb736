// The one source of random bytes for keys, nonces, salts, temporary names and
// the recovery key: the operating system's cryptographic generator. A request
// has no failure path.
//
// Tests can replace the source for the lifetime of a ScopedRandomSource, to
// make generated keys, salts and names reproducible.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace pelko {

void random_bytes(std::span<std::uint8_t> out);

using RandomSource = std::function<void(std::span<std::uint8_t> out)>;

class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(RandomSource source);
  ~ScopedRandomSource();
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

 private:
  RandomSource previous_;
};

// Makes sure libsodium is initialised; cheap after the first call.
void ensure_sodium();

}  // namespace pelko
