// The REST query grammar and the JSON body reader, without a server.
#include <gtest/gtest.h>

#include "api/api_error.h"
#include "api/json_body.h"
#include "rest/query.h"

namespace pelko::server::rest {
namespace {

// Each query string is parsed on its own, with no server behind it, and the parts are checked one
// by one. The keys select, order and limit go to their own members, so of the five pairs here only
// birim and surum count as filters, and filters keep the order of the query.
TEST(QueryGrammar, ReadsWhatTheClientsSend) {
  const auto q = parse_query(
      "select=varlik,id,sifreli&birim=eq.0f1c2a9e-0000-4000-8000-00000000000a&surum=gt.42&order=surum.asc&limit=500");
  EXPECT_EQ(q.select, (std::vector<std::string>{"varlik", "id", "sifreli"}));
  ASSERT_EQ(q.filters.size(), 2u);
  EXPECT_EQ(q.filters[0].column, "birim");
  EXPECT_EQ(q.filters[0].op, Op::eq);
  EXPECT_EQ(q.filters[1].op, Op::gt);
  EXPECT_EQ(q.filters[1].values[0], "42");
  ASSERT_EQ(q.order.size(), 1u);
  EXPECT_FALSE(q.order[0].descending);
  EXPECT_EQ(q.limit, 500);

  // Escapes and quotes work together: %22b%2Cc%22 is "b,c" in quotes, so its comma belongs to the
  // value and the list has three entries, not four. Naming kullanici twice gives two filters, at
  // index 0 and 2.
  const auto in = parse_query("kullanici=in.(a,%22b%2Cc%22,d)&sarili_anahtar=is.null&kullanici=not.is.null&eposta=eq.a%2Bb@x.y");
  EXPECT_EQ(in.filters[0].values, (std::vector<std::string>{"a", "b,c", "d"}));
  EXPECT_EQ(in.filters[1].op, Op::is_null);
  EXPECT_EQ(in.filters[2].op, Op::not_null);
  EXPECT_EQ(in.filters[3].values[0], "a+b@x.y");

  EXPECT_EQ(parse_query("eposta=eq.a+b@x.y").filters[0].values[0], "a+b@x.y");  // "+" is no blank here
  // An empty list is accepted and kept as a filter without values, not dropped.
  EXPECT_TRUE(parse_query("kullanici=in.()").filters[0].values.empty());
  EXPECT_EQ(*parse_query("on_conflict=birim,varlik,id").on_conflict, (std::vector<std::string>{"birim", "varlik", "id"}));
  EXPECT_TRUE(parse_query("select=*").select.empty());
  EXPECT_EQ(parse_query("eposta=eq.%C3%A7a%F0%9F%92%B3@x.y").filters[0].values[0], "\u00e7a\U0001F4B3@x.y");
}

TEST(QueryGrammar, RefusesWhatItDoesNotKnow) {
  for (const char* raw : {"surum=lt.4", "surum=gte.4", "id=like.*a*", "birim", "id=eq.%zz", "id=eq.%00", "order=surum.up",
                          "order=.asc", "limit=-1", "limit=ten", "select=a,,b", "id=in.(\"a", "id=in.a,b",
                          "id=in.(\"a\"b)", "rol=is.true",
                          // not UTF-8: stray bytes, an overlong form, a surrogate, a cut sequence, in a name, unencoded
                          "varlik=eq.%FF%FE", "varlik=eq.%C0%AF", "id=eq.%ED%A0%80", "id=eq.%E2%82", "%FF=eq.a",
                          "varlik=eq.\xff"}) {
    SCOPED_TRACE(raw);
    // Written out instead of EXPECT_THROW because the status is checked too. ADD_FAILURE does not
    // throw, so the remaining strings are still tried.
    try {
      parse_query(raw);
      ADD_FAILURE() << "accepted";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status, 400);
    }
  }
}

TEST(QueryGrammar, PreferOffersMinimalRepresentationAndMerge) {
  // One header value may hold several preferences, and several values add up to one result. An
  // unknown count=exact passes, while a resolution other than merging throws.
  const auto p = parse_prefer({"resolution=merge-duplicates, return=representation", "count=exact"});
  EXPECT_TRUE(p.merge_duplicates);
  EXPECT_TRUE(p.representation);
  EXPECT_FALSE(parse_prefer({"return=minimal"}).representation);
  EXPECT_THROW(parse_prefer({"resolution=ignore-duplicates"}), ApiError);
}

TEST(JsonBody, NestingIsCountedBeforeParsing) {
  EXPECT_TRUE(parse_json_body(R"([{"a":[1,{"b":"[[[[[[[[[[[[[[[[[[[[[["}]}])"));  // brackets in strings do not count
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(parse_json_body(deep));  // would overflow the stack if parsed
  // The count is exact, and 17 levels are already too many for the body reader.
  EXPECT_EQ(json_nesting(std::string(17, '[') + std::string(17, ']')), 17);
  EXPECT_FALSE(parse_json_body(std::string(17, '[') + std::string(17, ']')));
  // The raw string hands the reader the six characters of the escape, not a zero byte: this is
  // valid JSON and still refused.
  EXPECT_FALSE(parse_json_body(R"({"id":"a\u0000b"})"));
  EXPECT_FALSE(parse_json_body("{\"a\":\"\xff\"}"));  // not UTF-8
  EXPECT_FALSE(parse_json_body("{"));
}

}  // namespace
}  // namespace pelko::server::rest
