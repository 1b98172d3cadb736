// Structural JSON equality for stored data that must not change.
#pragma once

#include <nlohmann/json.hpp>

namespace pelko::vault {

// True when both values have the same JSON type and content. Unlike
// nlohmann's operator==, an integer never equals a floating-point number
// (1 and 1.0 differ), so a re-sent value is the same only if it would be
// stored as the same text. Signed and unsigned integers compare by value;
// object members compare by name, whatever their order.
bool json_structurally_equal(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace pelko::vault
