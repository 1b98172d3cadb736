/*
 * Implements zeroing, copying and comparison for the two secret holders. SecretBytes leans on its
 * allocator to wipe blocks it releases, so the code here wipes only what stays allocated.
 * SecretKey stores its bytes inline, with no allocator involved, so each move wipes its source by
 * hand.
 */
#include "base/secret.h"

#include <sodium.h>

#include "base/random.h"

namespace pelko {

void secure_zero(void* p, std::size_t size) {
  if (p != nullptr && size > 0) sodium_memzero(p, size);
}

void secure_zero(std::string& text) {
  secure_zero(text.data(), text.capacity());
  text.clear();
}

SecretBytes SecretBytes::copy_of(std::span<const std::uint8_t> bytes) {
  SecretBytes s;
  s.append(bytes);
  return s;
}

SecretBytes SecretBytes::copy_of(std::string_view text) {
  SecretBytes s;
  s.append(text);
  return s;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // Our old storage goes back through the zeroing allocator.
    bytes_ = std::move(other.bytes_);
    // The standard leaves a moved-from vector valid but unspecified; clearing it guarantees the
    // empty state.
    other.bytes_.clear();
  }
  return *this;
}

// The span must not point into this same buffer, because reserve may wipe and release the block it
// refers to.
void SecretBytes::append(std::span<const std::uint8_t> bytes) {
  // Reserve first so the old block (zeroed on release) is given up once.
  bytes_.reserve(bytes_.size() + bytes.size());
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void SecretBytes::append(std::string_view text) {
  append(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void SecretBytes::clear() {
  // A vector's clear keeps its block, so the zeroing allocator does not run here and the used
  // bytes need an explicit wipe.
  secure_zero(bytes_.data(), bytes_.size());
  bytes_.clear();
}

bool operator==(const SecretBytes& a, const SecretBytes& b) {
  // sodium_memcmp takes a single length, so sizes must match first; only the contents are compared
  // in constant time, not the lengths.
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

SecretKey::SecretKey(std::span<const std::uint8_t, kSize> bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

SecretKey SecretKey::random() {
  SecretKey k;
  random_bytes(k.span());
  return k;
}

SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_) {
  secure_zero(other.bytes_.data(), other.bytes_.size());
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
  // Without this check a self-move would copy the key onto itself and then wipe it.
  if (this != &other) {
    bytes_ = other.bytes_;
    secure_zero(other.bytes_.data(), other.bytes_.size());
  }
  return *this;
}

bool operator==(const SecretKey& a, const SecretKey& b) {
  return sodium_memcmp(a.data(), b.data(), SecretKey::kSize) == 0;
}

}  // namespace pelko
