/*
 * Holds is_json_text to the judgement of nlohmann::json, and append_json_string to the text
 * json_text gives for the same string. library_accepts is the yardstick in two tests: a table of
 * written-out cases, and a long run of valid texts changed at random. Deep nesting is tried apart
 * from these, against answers known from how the texts are built. The last test compares written
 * strings byte for byte, over fixed texts and random valid UTF-8.
 */
#include "base/json_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_text.h"

namespace pelko {
namespace {

// What the listing refused before the check was its own: the library's
// judgement, and no byte-order mark or NUL byte.
bool library_accepts(std::string_view text) {
  // Both extra conditions are needed: the library skips a byte-order mark at the start, and takes
  // a NUL byte outside a string for the end of the text.
  return !text.starts_with("\xEF\xBB\xBF") && text.find('\0') == std::string_view::npos && nlohmann::json::accept(text);
}

TEST(JsonCheck, JudgesEachFormAsTheLibraryDoes) {
  struct Case {
    std::string text;
    bool json;
  };
  const std::vector<Case> cases = {
      // Values and the white space around them.
      {R"({"a":1})", true},
      {" \t\r\n{ \"a\" : [ 1 , 2 ] }\n", true},
      {"[]", true},
      {"{}", true},
      {"[[],{},[{}]]", true},
      {"5", true},
      {R"("text")", true},
      {"true", true},
      {"null", true},
      {"", false},
      {"   ", false},
      {"\v{}", false},
      {"{}\f", false},
      {"{} {}", false},
      {"{}x", false},
      // Structure.
      {"[1,]", false},
      {"[,1]", false},
      {R"({"a":1,})", false},
      {R"({"a"})", false},
      {R"({"a":})", false},
      {R"({a:1})", false},
      {R"({1:1})", false},
      {"[1 2]", false},
      {"[", false},
      {"]", false},
      {"[}", false},
      {R"({"a":1])", false},
      {"tru", false},
      {"truex", false},
      {"True", false},
      {"nul", false},
      // Numbers.
      {"-0", true},
      {"0.5", true},
      {"-12.5e-3", true},
      {"1E+2", true},
      {"01", false},
      {"-", false},
      {"1.", false},
      {".5", false},
      {"+1", false},
      {"1e", false},
      {"1e+", false},
      {"0x10", false},
      {"1.7e308", true},
      {"1.8e308", false},
      {"-1e400", false},
      {"1e-400", true},
      {"18446744073709551616", true},
      {"-9223372036854775809", true},
      {std::string(308, '9'), true},
      {std::string(309, '9'), false},
      {std::string(310, '9'), false},
      {std::string(400, '1') + ".5", false},
      {"0." + std::string(400, '1'), true},
      // Strings: escapes.
      {R"("\" \\ \/ \b \f \n \r \t")", true},
      {R"("\a")", false},
      {R"("\u00e7\u00C7")", true},
      {R"("\u00g0")", false},
      {R"("\u12")", false},
      {R"("\u0000")", true},
      {R"("\uD83D\uDE00")", true},
      {R"("\uD83D")", false},
      {R"("\uD83Dx")", false},
      {R"("\uD83D\u0041")", false},
      {R"("\uDE00")", false},
      {R"("\uDBFF\uDFFF")", true},
      {"\"unterminated", false},
      {"\"tab\there\"", false},
      {"\"\x1f\"", false},
      {"\"\x7f\"", true},
      // Strings: UTF-8.
      {"\"çğış € 😀\"", true},
      {"\"\xC2\x80\"", true},
      {"\"\xC0\x80\"", false},
      {"\"\xC1\xBF\"", false},
      {"\"\xE0\x9F\xBF\"", false},
      {"\"\xE0\xA0\x80\"", true},
      {"\"\xED\x9F\xBF\"", true},
      {"\"\xED\xA0\x80\"", false},
      {"\"\xEF\xBF\xBF\"", true},
      {"\"\xF0\x8F\xBF\xBF\"", false},
      {"\"\xF0\x90\x80\x80\"", true},
      {"\"\xF4\x8F\xBF\xBF\"", true},
      {"\"\xF4\x90\x80\x80\"", false},
      {"\"\xF5\x80\x80\x80\"", false},
      {"\"\x80\"", false},
      {"\"\xE2\x82\"", false},
      {"\"\xE2\x82", false},
      {"\xC3\xA7", false},
      // What the listing refuses besides the library.
      {"\xEF\xBB\xBF{}", false},
      {std::string("{}\0", 3), false},
      {std::string("\"a\0\"", 4), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_json_text(c.text), c.json) << c.text;
    // Together the two checks make the table, the library and is_json_text agree, so a wrong entry
    // in the table fails as well.
    EXPECT_EQ(is_json_text(c.text), library_accepts(c.text)) << c.text;
  }
}

TEST(JsonCheck, NestingHasNoBoundAndNeedsNoStack) {
  // Deep enough that a parser calling itself once a level could run out of stack.
  const std::size_t depth = 200'000;
  const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_TRUE(is_json_text(arrays));
  // One '[' fewer, so the last ']' has nothing to close; the extra '}' below makes the same
  // mistake with objects.
  EXPECT_FALSE(is_json_text(arrays.substr(1)));
  std::string objects;
  for (std::size_t k = 0; k < depth; ++k) objects += R"({"a":)";
  objects += "1" + std::string(depth, '}');
  EXPECT_TRUE(is_json_text(objects));
  EXPECT_FALSE(is_json_text(objects + "}"));
}

// Texts near the grammar's edges, made by changing valid ones a few bytes at
// a time: the check and the library agree on every one.
TEST(JsonCheck, AgreesWithTheLibraryOnChangedTexts) {
  const std::vector<std::string> seeds = {
      R"({"id":"b-1","ad":"Çağrı Şenol","tutar":1250.75,"vade":"2026-05-20","etiketler":["ev","ığüşöç"],"kapali":false,"not":null})",
      R"([0,-0.0,1e10,-2.5E-3,18446744073709551615,"\u00e7\uD83D\uDE00\n\"\\\/",true,{"":{}},[[]]])",
      R"({"a":{"b":[1,{"c":"d"}],"e":"😀€ı"},"f":-123456789012345678901234567890})",
      "  [ \"\\u0041\" , 1.7976931348623157e308 , 4.9e-324 ]\r\n",
  };
  // The second part holds control characters and bytes at the edges of the UTF-8 ranges. Its
  // length, 21, must match the bytes listed: the first is NUL, where a string built without a
  // length would end.
  const std::string alphabet =
      std::string("{}[]\",:\\/ -+.0123456789eEtrufalsnuDCdcF\t\n\r") +
      std::string("\x00\x01\x1f\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xed\xef\xf0\xf4\xf5\xff", 21);
  // The fixed seed makes every run with the same standard library try the same texts, so a failure
  // can be repeated.
  std::mt19937 random(20261217);
  // Gives an index from 0 to n - 1. n must be at least 1, since n - 1 wraps round at zero; the
  // edit loop's test for an empty text keeps to that.
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  // Counts the valid texts for the bounds at the end. 150,000 / 20 is 7,500, so the count must lie
  // from 7,501 to 142,499; agreement would prove little if nearly all texts had the same answer.
  std::size_t accepted = 0;
  const int kTexts = 150'000;
  for (int n = 0; n < kTexts; ++n) {
    std::string text = seeds[pick(seeds.size())];
    const std::size_t edits = 1 + pick(3);
    for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = pick(text.size());
      // Overwrites a byte, inserts one, removes one to three, or copies a piece of up to six from
      // elsewhere in the text. Positions are below size(), so erase and substr do not throw, and
      // both shorten a count that runs past the end. Edits work on bytes and may split a
      // character.
      switch (pick(4)) {
        case 0: text[at] = alphabet[pick(alphabet.size())]; break;
        case 1: text.insert(at, 1, alphabet[pick(alphabet.size())]); break;
        case 2: text.erase(at, 1 + pick(3)); break;
        default: text.insert(at, text.substr(pick(text.size()), 1 + pick(6)));
      }
    }
    const bool expected = library_accepts(text);
    ASSERT_EQ(is_json_text(text), expected) << text;
    accepted += expected ? 1 : 0;
  }
  // Both answers are well represented.
  EXPECT_GT(accepted, static_cast<std::size_t>(kTexts / 20));
  EXPECT_LT(accepted, static_cast<std::size_t>(kTexts - kTexts / 20));
}

TEST(JsonCheck, StringsAreWrittenAsJsonTextWritesThem) {
  std::vector<std::string> texts = {
      "", "plain", "say \"hi\"", "back\\slash/", "çğış € 😀", "\x7f", "tab\tline\nfeed\rret\bback\fform"};
  // Every control character, NUL included, with a letter after it to show that the text does not
  // end there.
  for (char c = 0; c < 0x20; ++c) texts.push_back(std::string("a") + c + "b");
  // Random valid UTF-8: every kind of scalar, the escaped ones often.
  std::mt19937 random(17);
  // Holds both sides of each change in UTF-8 length (0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
  // 0x10000) and no surrogates, which could not be written as valid UTF-8.
  const std::vector<char32_t> pool = {0x00, 0x08,  0x0A,  0x1F,   U'"',   U'\\',  U'/',    U'a',    0x7F,    0x80,
                                      0xE7, 0x7FF, 0x800, 0x20AC, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
  for (int n = 0; n < 2'000; ++n) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 12)(random);
    for (int k = 0; k < length; ++k) {
      const char32_t cp = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
      // Encodes by hand, six bits to each continuation byte: 0x20AC gives 0xE2, 0x82, 0xAC.
      if (cp < 0x80) {
        text += static_cast<char>(cp);
      } else if (cp < 0x800) {
        text += static_cast<char>(0xC0 | (cp >> 6));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        text += static_cast<char>(0xE0 | (cp >> 12));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        text += static_cast<char>(0xF0 | (cp >> 18));
        text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    texts.push_back(text);
  }
  for (const auto& text : texts) {
    // Starts with a character already there, so a function that replaced the text instead of
    // adding to it would fail.
    std::string out = "x";
    append_json_string(out, text);
    EXPECT_EQ(out, "x" + json_text(nlohmann::json(text))) << text;
  }
}

}  // namespace
}  // namespace pelko
