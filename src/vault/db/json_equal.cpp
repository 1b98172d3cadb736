/*
 * Compares two JSON values recursively and stops at the first difference. Integers are settled
 * first, because the library keeps signed and unsigned ones as separate types; after that,
 * differing types mean unequal values. Arrays and objects compare their sizes and then recurse
 * into their elements.
 */
#include "vault/db/json_equal.h"

#include <cstdint>

namespace pelko::vault {
namespace {

using value_t = nlohmann::json::value_t;

bool is_integer(value_t t) { return t == value_t::number_integer || t == value_t::number_unsigned; }

// Both values must be integers. Same-signed pairs compare directly; a mixed pair needs the sign
// test at the end.
bool integers_equal(const nlohmann::json& a, const nlohmann::json& b) {
  const bool a_unsigned = a.type() == value_t::number_unsigned;
  const bool b_unsigned = b.type() == value_t::number_unsigned;
  if (a_unsigned && b_unsigned) {
    return a.get_ref<const nlohmann::json::number_unsigned_t&>() ==
           b.get_ref<const nlohmann::json::number_unsigned_t&>();
  }
  if (!a_unsigned && !b_unsigned) {
    return a.get_ref<const nlohmann::json::number_integer_t&>() ==
           b.get_ref<const nlohmann::json::number_integer_t&>();
  }
  const auto u = (a_unsigned ? a : b).get_ref<const nlohmann::json::number_unsigned_t&>();
  const auto s = (a_unsigned ? b : a).get_ref<const nlohmann::json::number_integer_t&>();
  // The sign is tested before the cast, since -1 would become 18446744073709551615 and equal that
  // unsigned value.
  return s >= 0 && static_cast<std::uint64_t>(s) == u;
}

}  // namespace

bool json_structurally_equal(const nlohmann::json& a, const nlohmann::json& b) {
  // This must precede the type test: a 5 parsed from text is unsigned, a 5 set from an int is
  // signed, and they have to match.
  if (is_integer(a.type()) && is_integer(b.type())) return integers_equal(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case value_t::null:
      return true;
    case value_t::boolean:
      return a.get_ref<const bool&>() == b.get_ref<const bool&>();
    case value_t::string:
      return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case value_t::number_float:
      // Compared exactly, with no tolerance; NaN is unequal even to itself.
      return a.get_ref<const double&>() == b.get_ref<const double&>();
    case value_t::array: {
      const auto& x = a.get_ref<const nlohmann::json::array_t&>();
      const auto& y = b.get_ref<const nlohmann::json::array_t&>();
      // Equal sizes keep y[i] in range below.
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!json_structurally_equal(x[i], y[i])) return false;
      }
      return true;
    }
    case value_t::object: {
      // Both maps are ordered by name, so equal objects line up member by member.
      const auto& x = a.get_ref<const nlohmann::json::object_t&>();
      const auto& y = b.get_ref<const nlohmann::json::object_t&>();
      // With equal sizes, j cannot run past its end while the loop tests only i.
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (i->first != j->first || !json_structurally_equal(i->second, j->second)) return false;
      }
      return true;
    }
    case value_t::binary:
      return a.get_ref<const nlohmann::json::binary_t&>() == b.get_ref<const nlohmann::json::binary_t&>();
    // A discarded value marks a failed parse, so it equals nothing, not even another discarded
    // one.
    case value_t::discarded:
      return false;
    default:
      return false;
  }
}

}  // namespace pelko::vault
