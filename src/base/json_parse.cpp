#include "base/json_parse.h"

#include <utility>
#include <vector>

namespace pelko {

using nlohmann::json;

BoundedJson parse_json_bounded(std::string_view text) {
  bool too_deep = false;
  const json::parser_callback_t limit_depth = [&](int depth, json::parse_event_t event, json&) {
    // `depth` counts the containers around the one that starts; once one is
    // too deep, nothing more is kept, so the rest costs no memory.
    if (too_deep) return false;
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kJsonMaxDepth) {
      too_deep = true;
      return false;
    }
    return true;
  };
  json value = json::parse(text.begin(), text.end(), limit_depth, /*allow_exceptions=*/false);
  BoundedJson out;
  if (too_deep) {
    out.error = JsonReadError::too_deep;
    return out;
  }
  if (value.is_discarded()) return out;
  out.value = std::move(value);
  return out;
}

int json_depth(const json& value, int limit) {
  int deepest = 0;
  std::vector<std::pair<const json*, int>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [node, above] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    const int here = above + 1;
    if (here > deepest) deepest = here;
    if (deepest > limit) return deepest;
    for (const auto& child : *node) pending.emplace_back(&child, here);
  }
  return deepest;
}

}  // namespace pelko
