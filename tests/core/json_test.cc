// The one JSON writer: the number forms replies have always had, string
// escaping that never lets bytes that are not text through, and commas
// placed right however values nest or blocks are joined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/text/json.h"

namespace quarn {
namespace {

using text::JsonWriter;

// One row of the float table: the double to write and the exact text the writer must produce for
// it.
struct FloatCase {
  double value;
  std::string json;
};

class JsonFloat : public ::testing::TestWithParam<FloatCase> {};

// Two checks per row: the text must match exactly, and for finite values strtod must read that
// text back to the very same double, so the shortest digits still round-trip; NaN and infinity
// write null, which strtod cannot read back, so they skip the second check.
TEST_P(JsonFloat, AlwaysReadsBackAsAFloatWithTheShortestDigitsAndNoExponent) {
  std::string out;
  JsonWriter(out).floating(GetParam().value);
  EXPECT_EQ(out, GetParam().json);
  if (std::isfinite(GetParam().value)) {
    EXPECT_EQ(std::strtod(out.c_str(), nullptr), GetParam().value);
  }
}

// Whole values get ".0" so a reader takes them as floats, and negative zero keeps its sign.
// 123456789012345678901.0 is not a double, so the writer prints the nearest one in full,
// 123456789012345683968, not the typed digits. The smallest subnormal has 323 zeros after the
// point before its 5.
INSTANTIATE_TEST_SUITE_P(Table, JsonFloat,
                         ::testing::Values(FloatCase{3, "3.0"}, FloatCase{1.25, "1.25"}, FloatCase{0, "0.0"},
                                           FloatCase{-0.0, "-0.0"}, FloatCase{1500000000.25, "1500000000.25"},
                                           // The digits that read back as this double and no more.
                                           FloatCase{1700000000.1234567, "1700000000.1234567"},
                                           FloatCase{1765000000.123456, "1765000000.123456"},
                                           // Large and tiny values stay in fixed form.
                                           FloatCase{1e21, "1000000000000000000000.0"},
                                           FloatCase{123456789012345678901.0, "123456789012345683968.0"},
                                           FloatCase{1e-7, "0.0000001"},
                                           FloatCase{5e-324, "0." + std::string(323, '0') + "5"},
                                           // Not a number JSON can hold.
                                           FloatCase{std::numeric_limits<double>::quiet_NaN(), "null"},
                                           FloatCase{std::numeric_limits<double>::infinity(), "null"}));

// The largest finite double has 309 integer digits, and ".0" brings that to 311 characters.
// Checking the length, the first 17 digits and the tail together show fixed form with no exponent
// anywhere.
TEST(JsonFloat, TheLargestDoubleIsWrittenInFull) {
  std::string out;
  JsonWriter(out).floating(std::numeric_limits<double>::max());
  EXPECT_EQ(out.size(), 311u);
  EXPECT_EQ(out.substr(0, 17), "17976931348623157");
  EXPECT_EQ(out.substr(out.size() - 2), ".0");
}

// number takes unsigned and integer takes signed values; both extremes come out digit for digit,
// and commas appear only between the array's elements.
TEST(JsonIntegers, AreWrittenExactly) {
  std::string out;
  JsonWriter w(out);
  w.open_array().number(0).number(std::numeric_limits<std::uint64_t>::max()).integer(-5);
  w.integer(std::numeric_limits<std::int64_t>::min()).close_array();
  EXPECT_EQ(out, "[0,18446744073709551615,-5,-9223372036854775808]");
}

// name becomes the test's name through the generator lambda at the end of the instantiation.
struct StringCase {
  const char* name;
  std::string text;
  std::string json;
};

class JsonString : public ::testing::TestWithParam<StringCase> {};

// The writer's string method and the free json_quote must agree on every row.
TEST_P(JsonString, EscapesWhatJsonNeedsAndReplacesWhatIsNotText) {
  std::string out;
  JsonWriter(out).string(GetParam().text);
  EXPECT_EQ(out, GetParam().json);
  EXPECT_EQ(text::json_quote(GetParam().text), GetParam().json);
}

// The UTF-8 bytes of U+FFFD, the replacement character, joined into the expected strings by
// literal concatenation.
#define FFFD "\xEF\xBF\xBD"
// In "EachMaximalInvalidPartIsReplaced", F0 9F 98 starts a four-byte sequence that C0 cuts short,
// giving one replacement; C0 can never begin valid UTF-8, giving a second; AF is a lone
// continuation byte, giving a third; the quote after them is escaped as usual. DEL (0x7f) is above
// the control range, so it passes unchanged.
INSTANTIATE_TEST_SUITE_P(Table, JsonString,
                         ::testing::Values(StringCase{"Plain", "plain / text", "\"plain / text\""},
                                           StringCase{"QuotesAndBackslashes", "a \"b\" \\c", R"("a \"b\" \\c")"},
                                           StringCase{"ShortEscapes", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
                                           StringCase{"OtherControlsInLowerCaseHex", std::string("\x00\x01\x1a\x1f", 4),
                                                      R"("\u0000\u0001\u001a\u001f")"},
                                           StringCase{"DeleteIsPlain", "\x7f", "\"\x7f\""},
                                           StringCase{"ValidUtf8Stays", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                                                      "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
                                           StringCase{"Latin1ByteIsReplaced", "caf\xE9!", "\"caf" FFFD "!\""},
                                           StringCase{"EachMaximalInvalidPartIsReplaced", "a\xF0\x9F\x98\xC0\xAF\"",
                                                      "\"a" FFFD FFFD FFFD "\\\"\""},
                                           StringCase{"TruncatedAtTheEnd", "end\xE2\x82", "\"end" FFFD "\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonString, FindsWhatNeedsEscapingAnywhereInALongPlainRun) {
  // Long runs are passed several bytes at a time; a byte that needs work
  // must be found at every offset.
  struct Special {
    std::string bytes, json;
  };
  // Each pair is the bytes to plant and what must appear for them; the valid two-byte sequence and
  // DEL check that bytes needing no work also come through intact at every offset.
  for (const Special& special : {Special{"\"", "\\\""}, Special{"\\", "\\\\"}, Special{"\x1f", "\\u001f"},
                                 Special{"\xE9", FFFD}, Special{"\xC3\xA9", "\xC3\xA9"}, Special{"\x7f", "\x7f"}}) {
    // The 'a' prefix and the 'b' suffix always total 19 bytes, so the special bytes land at every
    // offset from 0 to 19 with plain text on both sides.
    for (size_t at = 0; at < 20; ++at) {
      std::string text = std::string(at, 'a') + special.bytes + std::string(19 - at, 'b');
      std::string out;
      JsonWriter(out).string(text);
      EXPECT_EQ(out, "\"" + std::string(at, 'a') + special.json + std::string(19 - at, 'b') + "\"")
          << "at " << at << ": " << special.json;
    }
  }
}

// A comma goes before each value except the first in its container, an empty object or array
// closes with no comma inside, and string_or_null writes null for std::nullopt and a quoted string
// otherwise.
TEST(JsonWriter, PlacesCommasHoweverValuesNest) {
  std::string out;
  JsonWriter w(out);
  w.open_object();
  w.key("a").number(1);
  w.key("b").open_array().number(1).string("x").null().boolean(false).boolean(true).close_array();
  w.key("c").open_object().close_object();
  w.key("d").open_array().close_array();
  w.key("e").string_or_null(std::nullopt);
  w.key("f").string_or_null(std::string("g"));
  w.close_object();
  EXPECT_EQ(out, R"({"a":1,"b":[1,"x",null,false,true],"c":{},"d":[],"e":null,"f":"g"})");
}

// Each block is written by its own writer, so its first value has no leading comma; raw must put
// the comma between blocks. Block 0 holds n=0 and n=1 (b*2+i), block 1 holds n=2 and n=3, and the
// joined array has exactly three commas between objects.
TEST(JsonWriter, JoinsBlocksWrittenOnTheirOwnStrings) {
  std::vector<std::string> blocks(2);
  for (int b = 0; b < 2; ++b) {
    JsonWriter w(blocks[b]);
    for (int i = 0; i < 2; ++i) w.open_object().key("n").number(b * 2 + i).close_object();
  }
  std::string out;
  JsonWriter w(out);
  w.open_array();
  for (const std::string& block : blocks) w.raw(block);
  w.close_array();
  EXPECT_EQ(out, R"([{"n":0},{"n":1},{"n":2},{"n":3}])");
}

// write_json picks the form from the value's type: integer digits, a quoted string, null for Done,
// and an array for a vector, which is "[]" when empty.
TEST(JsonWriter, WritesThePlainValuesCommandsAnswerWith) {
  auto json_of = [](const auto& value) {
    std::string out;
    JsonWriter w(out);
    write_json(w, value);
    return out;
  };
  EXPECT_EQ(json_of(std::uint64_t{7}), "7");
  EXPECT_EQ(json_of(std::string("/home/ana")), R"("/home/ana")");
  EXPECT_EQ(json_of(Done{}), "null");
  EXPECT_EQ(json_of(std::vector<std::string>{"web", "db"}), R"(["web","db"])");
  EXPECT_EQ(json_of(std::vector<std::string>{}), "[]");
}

}  // namespace
}  // namespace quarn
