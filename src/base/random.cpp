#include "base/random.h"

#include <mutex>
#include <utility>

#include <sodium.h>

namespace pelko {
namespace {

std::mutex& source_mutex() {
  static std::mutex m;
  return m;
}

RandomSource& installed_source() {
  static RandomSource source;
  return source;
}

}  // namespace

void ensure_sodium() {
  // sodium_init fails only when the system offers no random source; libsodium
  // then aborts on the first request for random bytes, so there is nothing to
  // report here.
  [[maybe_unused]] static const int ready = sodium_init();
}

void random_bytes(std::span<std::uint8_t> out) {
  {
    std::lock_guard lock(source_mutex());
    if (const auto& source = installed_source()) {
      source(out);
      return;
    }
  }
  ensure_sodium();
  randombytes_buf(out.data(), out.size());
}

ScopedRandomSource::ScopedRandomSource(RandomSource source) {
  std::lock_guard lock(source_mutex());
  previous_ = std::exchange(installed_source(), std::move(source));
}

ScopedRandomSource::~ScopedRandomSource() {
  std::lock_guard lock(source_mutex());
  installed_source() = std::move(previous_);
}

}  // namespace pelko
