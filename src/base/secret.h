// Buffers for key material and other secrets.
//
// Every byte a secret ever occupied is overwritten with zeros before the
// memory goes back to the allocator: growth, shrinking, destruction and move
// assignment all zero the storage they give up, over its whole capacity and
// not only the used length. A moved-from secret is left empty (SecretBytes)
// or all zeros (SecretKey). Copies are never implicit; use clone().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

// Overwrites `size` bytes at `p` with zeros in a way the compiler may not drop.
void secure_zero(void* p, std::size_t size);

// Overwrites the whole buffer of a text that held a secret (its capacity,
// not only its length) and leaves it empty.
void secure_zero(std::string& text);

// Allocator that zeroes every block before releasing it.
template <class T>
struct ZeroingAllocator {
  using value_type = T;
  ZeroingAllocator() noexcept = default;
  template <class U>
  ZeroingAllocator(const ZeroingAllocator<U>&) noexcept {}  // NOLINT(implicit)
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    secure_zero(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const ZeroingAllocator<U>&) const noexcept { return true; }
};

// A variable-length secret: a decrypted plaintext, a recovery-key text, the
// hex form of a key. Also usable as text (text()).
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size) : bytes_(size, 0) {}
  static SecretBytes copy_of(std::span<const std::uint8_t> bytes);
  static SecretBytes copy_of(std::string_view text);

  SecretBytes(SecretBytes&&) noexcept = default;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() = default;  // the allocator zeroes the storage

  SecretBytes clone() const { return copy_of(span()); }

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::span<std::uint8_t> span() { return bytes_; }
  std::span<const std::uint8_t> span() const { return bytes_; }
  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

  void push_back(std::uint8_t byte) { bytes_.push_back(byte); }
  void append(std::span<const std::uint8_t> bytes);
  void append(std::string_view text);
  // Zeroes the contents and leaves the buffer empty (the capacity stays).
  void clear();

  friend bool operator==(const SecretBytes& a, const SecretBytes& b);

 private:
  std::vector<std::uint8_t, ZeroingAllocator<std::uint8_t>> bytes_;
};

// A 32-byte key held in place (master key, database key, key-encryption key,
// backup key, export key).
class SecretKey {
 public:
  static constexpr std::size_t kSize = 32;

  SecretKey() { bytes_.fill(0); }
  explicit SecretKey(std::span<const std::uint8_t, kSize> bytes);
  // 32 bytes from the random source (base/random.h).
  static SecretKey random();

  SecretKey(SecretKey&& other) noexcept;
  SecretKey& operator=(SecretKey&& other) noexcept;
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  ~SecretKey() { secure_zero(bytes_.data(), bytes_.size()); }

  SecretKey clone() const { return SecretKey(span()); }

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return kSize; }
  std::span<std::uint8_t, kSize> span() { return bytes_; }
  std::span<const std::uint8_t, kSize> span() const { return bytes_; }

  // Constant-time comparison.
  friend bool operator==(const SecretKey& a, const SecretKey& b);

 private:
  std::array<std::uint8_t, kSize> bytes_;
};

}  // namespace pelko
