/*
 * Converts a JSON list argument into records or record keys. read_list walks the list,
 * read_members resolves each element to pointers in field order, and a build function moves the
 * values out through them. Because the pointers have the same order for object and array elements,
 * the build functions need not know which form arrived. One bad element refuses the whole
 * argument.
 */
#include "commands/record_args.h"

#include <array>
#include <cstddef>

namespace pelko::commands {
namespace {

// Reads the members named in `fields` from an object or an array of exactly
// that many elements. Leaves a reason and returns false when the shape does
// not fit; `strings` says how many leading members must be JSON strings.
template <std::size_t N>
bool read_members(nlohmann::json& element, std::string_view type, const std::array<std::string_view, N>& fields,
                  std::size_t strings, std::array<nlohmann::json*, N>& out, std::string& reason) {
  if (element.is_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      auto it = element.find(fields[i]);
      if (it == element.end()) {
        reason.append(type).append(" missing field `").append(fields[i]).append("`");
        return false;
      }
      out[i] = &*it;
    }
  } else if (element.is_array()) {
    // The length must match exactly: a two-element array for a record gives "expected struct
    // StoredRecord as 3 elements, found 2".
    if (element.size() != N) {
      reason.append("expected ")
          .append(type)
          .append(" as ")
          .append(std::to_string(N))
          .append(" elements, found ")
          .append(std::to_string(element.size()));
      return false;
    }
    for (std::size_t i = 0; i < N; ++i) out[i] = &element[i];
  } else {
    reason.append(wrong_kind_reason(type, element));
    return false;
  }
  // Members past the first `strings` may be of any JSON kind, null included.
  for (std::size_t i = 0; i < strings; ++i) {
    if (!out[i]->is_string()) {
      reason.append("field `").append(fields[i]).append("` of ").append(type).append(": ");
      reason.append(wrong_kind_reason("a string", *out[i]));
      return false;
    }
  }
  return true;
}

// An empty list is valid and gives an empty vector, the same value a refusal gives, so the caller
// must check ok() to tell them apart.
template <class T, std::size_t N, class Build>
std::vector<T> read_list(CommandArgs& args, std::string_view key, std::string_view type,
                         const std::array<std::string_view, N>& fields, Build build) {
  return args.read<std::vector<T>>(key, [&](nlohmann::json& list, std::string& reason) {
    std::vector<T> out;
    if (!list.is_array()) {
      reason = wrong_kind_reason("a list of " + std::string(type), list);
      return out;
    }
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::array<nlohmann::json*, N> members{};
      std::string why;
      // The 2 covers entity and id, which lead both field arrays; a record's data goes unchecked.
      if (!read_members(list[i], type, fields, 2, members, why)) {
        // Positions count from zero: a second key without its id reports "element 1: struct
        // RecordKey missing field `id`".
        reason = "element " + std::to_string(i) + ": " + why;
        return std::vector<T>();
      }
      out.push_back(build(members));
    }
    return out;
  });
}

// get_ref throws on a value that is not a string, so this may only take members read_members has
// checked as strings.
std::string take_string(nlohmann::json* v) { return std::move(v->get_ref<std::string&>()); }

}  // namespace

std::vector<vault::StoredRecord> read_records(CommandArgs& args, std::string_view key) {
  static constexpr std::array<std::string_view, 3> kFields = {"entity", "id", "data"};
  return read_list<vault::StoredRecord>(args, key, "struct StoredRecord", kFields, [](auto& m) {
    return vault::StoredRecord{take_string(m[0]), take_string(m[1]), std::move(*m[2])};
  });
}

std::vector<vault::RecordKey> read_record_keys(CommandArgs& args, std::string_view key) {
  static constexpr std::array<std::string_view, 2> kFields = {"entity", "id"};
  return read_list<vault::RecordKey>(args, key, "struct RecordKey", kFields, [](auto& m) {
    return vault::RecordKey{take_string(m[0]), take_string(m[1])};
  });
}

}  // namespace pelko::commands
