/*
 * Wraps nlohmann's dump: indent -1 selects single-line output, and the replace handler avoids the
 * exception of the default strict one.
 */
#include "base/json_text.h"

namespace pelko {

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace pelko
