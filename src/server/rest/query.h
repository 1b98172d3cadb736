// The query grammar of "/rest/v1/<table>?…":
//   select=a,b,c            columns to return (or "*")
//   <col>=eq.<v>            equal
//   <col>=gt.<v>            greater than
//   <col>=in.(v1,"v,2")     one of; values may be double-quoted
//   <col>=is.null           null
//   <col>=not.is.null       not null
//   order=<col>.asc|desc[,…]
//   limit=<n>
//   on_conflict=a,b
// Names and values are percent-decoded; "+" stays "+". Anything else is
// refused with 400 rather than ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::server::rest {

enum class Op { eq, gt, in, is_null, not_null };

struct Filter {
  std::string column;
  Op op;
  std::vector<std::string> values;  // one for eq and gt; the list for in
};

struct Order {
  std::string column;
  bool descending = false;
};

struct Query {
  std::vector<std::string> select;  // empty: every column
  std::vector<Filter> filters;
  std::vector<Order> order;
  std::optional<long long> limit;
  std::optional<std::vector<std::string>> on_conflict;
};

// Throws ApiError (400) for anything outside the grammar.
Query parse_query(std::string_view raw);

// Percent-decoding of one query component; nothing for a broken escape or a NUL.
std::optional<std::string> percent_decode(std::string_view text);

// The "Prefer" header's choices this server acts on.
struct Prefer {
  bool representation = false;  // return=representation
  bool merge_duplicates = false;  // resolution=merge-duplicates
};
// Throws 400 for a resolution this server does not offer (ignore-duplicates).
Prefer parse_prefer(const std::vector<std::string>& header_values);

}  // namespace pelko::server::rest
