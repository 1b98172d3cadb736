// Reading JSON that comes from outside the program (command arguments,
// stored records, backup headers) with a bound on its nesting.
//
// The JSON library parses without recursion, but writing a value out,
// copying it or comparing it recurses once per level: a value nested some
// tens of thousands of levels deep overflows the stack there. Every value
// that is read with this bound can be written, copied and compared safely.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelko {

// The deepest nesting of objects and arrays that is read: a value with this
// many containers inside one another passes, one more is refused.
inline constexpr int kJsonMaxDepth = 128;

enum class JsonReadError { not_json, too_deep };

struct BoundedJson {
  std::optional<nlohmann::json> value;  // set when the text was read
  JsonReadError error = JsonReadError::not_json;
};

// One JSON value with nothing but white space after it, nested at most
// kJsonMaxDepth levels. The whole text is scanned once more without
// building anything when it nests too deep, so the cost stays linear.
BoundedJson parse_json_bounded(std::string_view text);

// The nesting of a value already in memory (a scalar is 0, [] and {} are
// 1), counted without recursion and without looking deeper than `limit`+1:
// the answer is at most limit + 1.
int json_depth(const nlohmann::json& value, int limit = kJsonMaxDepth);

}  // namespace pelko
