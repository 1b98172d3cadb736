/*
 * Tests that secrets do not linger where they were: a moved-from key is zeroed, moved-from bytes
 * are empty, and clear() zeroes the contents.
 */
#include "base/secret.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace pelko {
namespace {

bool all_zero(const std::uint8_t* p, std::size_t n) {
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

TEST(SecretKey, MoveLeavesTheSourceZeroed) {
  SecretKey a;
  std::fill(a.data(), a.data() + SecretKey::kSize, std::uint8_t{0xab});
  SecretKey b(std::move(a));
  EXPECT_TRUE(all_zero(a.data(), SecretKey::kSize));  // NOLINT(use-after-move)
  EXPECT_EQ(b.data()[31], 0xab);

  SecretKey c;
  c = std::move(b);
  EXPECT_TRUE(all_zero(b.data(), SecretKey::kSize));  // NOLINT(use-after-move)
  EXPECT_EQ(c.data()[0], 0xab);
  EXPECT_TRUE(c == c.clone());
}

TEST(SecretBytes, MoveEmptiesTheSourceAndClearZeroesTheContents) {
  auto a = SecretBytes::copy_of(std::string_view("recovery text"));
  SecretBytes b = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(use-after-move)
  EXPECT_EQ(b.text(), "recovery text");

  // Pointer and size are taken before clear(), after which size() is 0; all_zero is true of an
  // empty range and would prove nothing.
  const std::uint8_t* storage = b.data();
  const std::size_t size = b.size();
  b.clear();
  EXPECT_TRUE(b.empty());
  // The block is still owned by b (capacity kept), so it may be inspected.
  EXPECT_TRUE(all_zero(storage, size));
}

}  // namespace
}  // namespace pelko
