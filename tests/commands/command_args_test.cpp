/*
 * Checks how command arguments are read from JSON and how a refusal is worded. A table of cases
 * goes through one helper, which parses the text, runs the reader the case names and hands back
 * the refusal, so the whole message is compared. Two further tests cover which refusal is kept
 * when several keys are bad, and what the accepted records contain.
 */
#include "commands/command_args.h"

#include <gtest/gtest.h>

#include "commands/record_args.h"

namespace pelko::commands {
namespace {

using nlohmann::json;

struct ArgCase {
  const char* kind;  // which reader runs on key "k"
  const char* args;
  const char* refusal;  // "" when accepted
};

// A case's kind must be one of the strings compared here, since any other runs no reader at all.
// Success gives "", which matches the empty refusal of an accepting case.
std::string read_one(const ArgCase& c) {
  json object = json::parse(c.args);
  CommandArgs args("cmd", object);
  const std::string kind = c.kind;
  if (kind == "text") args.text("k");
  if (kind == "optional") args.optional_text("k");
  if (kind == "boolean") args.boolean("k");
  if (kind == "records") read_records(args, "k");
  if (kind == "keys") read_record_keys(args, "k");
  return args.ok() ? "" : args.refusal();
}

TEST(CommandArgs, KindsAcceptAndRefuse) {
  // Absent and null differ: text refuses both, each with its own reason, while optional accepts
  // both. A record may be an object, with its keys in any order and extra ones ignored, or an
  // array of exactly entity, id and data. Elements count from 0, so a good first record and a bad
  // second one give "element 1".
  const ArgCase cases[] = {
      {"text", R"({"k":"a"})", ""},
      {"text", R"({"k":""})", ""},
      {"text", R"({})", "invalid args `k` for command `cmd`: command cmd missing required key k"},
      {"text", R"({"k":null})", "invalid args `k` for command `cmd`: expected a string, found null"},
      {"text", R"({"k":5})", "invalid args `k` for command `cmd`: expected a string, found number"},
      {"optional", R"({})", ""},
      {"optional", R"({"k":null})", ""},
      {"optional", R"({"k":"a"})", ""},
      {"optional", R"({"k":5})", "invalid args `k` for command `cmd`: expected a string or null, found number"},
      {"boolean", R"({"k":true})", ""},
      {"boolean", R"({})", "invalid args `k` for command `cmd`: command cmd missing required key k"},
      {"boolean", R"({"k":"true"})", "invalid args `k` for command `cmd`: expected a boolean, found string"},
      {"boolean", R"({"k":0})", "invalid args `k` for command `cmd`: expected a boolean, found number"},
      {"records", R"({"k":[]})", ""},
      {"records", R"({"k":[{"data":[1],"id":"1","entity":"e","other":0}]})", ""},
      {"records", R"({"k":[["e","1",null]]})", ""},
      {"records", R"({"k":{}})",
       "invalid args `k` for command `cmd`: expected a list of struct StoredRecord, found object"},
      {"records", R"({"k":[{"entity":"e","id":"1"}]})",
       "invalid args `k` for command `cmd`: element 0: struct StoredRecord missing field `data`"},
      {"records", R"({"k":[["e","1",{}],{"entity":"e","id":1,"data":{}}]})",
       "invalid args `k` for command `cmd`: element 1: field `id` of struct StoredRecord: expected a string, found "
       "number"},
      {"records", R"({"k":[["e","1"]]})",
       "invalid args `k` for command `cmd`: element 0: expected struct StoredRecord as 3 elements, found 2"},
      {"records", R"({"k":["e"]})",
       "invalid args `k` for command `cmd`: element 0: expected struct StoredRecord, found string"},
      {"keys", R"({"k":[{"entity":"e","id":"1"},["e","2"]]})", ""},
      {"keys", R"({"k":[["e","1",{}]]})",
       "invalid args `k` for command `cmd`: element 0: expected struct RecordKey as 2 elements, found 3"},
      {"keys", R"({"k":[{"id":"1"}]})",
       "invalid args `k` for command `cmd`: element 0: struct RecordKey missing field `entity`"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_one(c), c.refusal) << c.kind << " " << c.args;
}

TEST(CommandArgs, ReadingStopsAtTheFirstRefusedKey) {
  json object = json::parse(R"({"b": 1})");
  CommandArgs args("cmd", object);
  // Both reads have something to refuse, as a is absent and b holds a number. The refusal of a
  // must survive the read of b.
  args.text("a");
  args.boolean("b");
  EXPECT_EQ(args.refusal(), "invalid args `a` for command `cmd`: command cmd missing required key a");
}

TEST(CommandArgs, RecordsKeepTheirContentInBothForms) {
  json object = json::parse(R"({"u":[{"entity":"cards","id":"c1","data":{"b":1,"a":[2]}},["fx","x",{"r":1.5}]]})");
  CommandArgs args("cmd", object);
  auto records = read_records(args, "u");
  ASSERT_TRUE(args.ok());
  // This has to stop the test on a mismatch, because the lines below index both elements.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].entity, "cards");
  EXPECT_EQ(records[0].id, "c1");
  // The JSON library keeps object keys sorted, so b before a in the input is dumped as a before b.
  EXPECT_EQ(records[0].data.dump(), R"({"a":[2],"b":1})");
  EXPECT_EQ(records[1].entity, "fx");
  EXPECT_EQ(records[1].data.dump(), R"({"r":1.5})");
}

}  // namespace
}  // namespace pelko::commands
