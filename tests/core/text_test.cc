// Text helpers: lossy UTF-8, full lower-casing, extensions, record times,
// and the numbers outside programs print.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/fs/entry.h"
#include "core/text/base64.h"
#include "core/text/number.h"
#include "core/text/text.h"
#include "core/text/utf16.h"

namespace quarn {
namespace {

// Table-driven tests fix the exact behaviour of the text helpers, each parameterised suite pairing
// one input with the only output accepted. Invalid UTF-8 must become one U+FFFD per maximal
// invalid subpart, both in lossy_utf8 and in widen. lower must do full Unicode lower-casing, and
// extension_of lower-cases and repairs whatever follows the last dot. The number parsers and the
// base64 decoder must accept only the whole text in one canonical form, returning nullopt
// otherwise. Plain tests cover record_time and conversions that need several calls; no state is
// shared between tests.
struct LossyCase {
  const char* bytes;
  const char* text;
};

class Lossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(Lossy, ReplacesEachMaximalInvalidSequence) {
  EXPECT_EQ(text::lossy_utf8(GetParam().bytes), GetParam().text);
  // is_utf8 must be true exactly when the lossy conversion leaves the bytes unchanged, so this one
  // table checks both functions.
  EXPECT_EQ(text::is_utf8(GetParam().bytes), std::string(GetParam().bytes) == GetParam().text);
}

// The UTF-8 bytes of U+FFFD, joined to neighbouring literals by string concatenation.
#define FFFD "\xEF\xBF\xBD"
// A truncated but valid prefix counts as one subpart, so "\xF0\x9F\x98" gives one replacement.
// "\xC0" can never start a sequence, so "\xC0\xAF" gives two. After "\xED" only 80..9F may follow,
// so the surrogate gives three. After "\xF4" only 80..8F may follow, so the value above U+10FFFF
// gives four.
INSTANTIATE_TEST_SUITE_P(Table, Lossy,
                         ::testing::Values(LossyCase{"plain", "plain"}, LossyCase{"caf\xC3\xA9", "caf\xC3\xA9"},
                                           LossyCase{"caf\xE9!", "caf" FFFD "!"},               // Latin-1
                                           LossyCase{"end\xE2\x82", "end" FFFD},                // truncated at the end
                                           LossyCase{"\xF0\x9F\x98", FFFD},                     // truncated four-byte
                                           LossyCase{"\xC0\xAF", FFFD FFFD},                    // overlong
                                           LossyCase{"\xED\xA0\x80", FFFD FFFD FFFD},           // surrogate
                                           LossyCase{"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},  // above U+10FFFF
                                           LossyCase{"\xE2\x82\xAC\xFF\xE2\x82\xAC",
                                                     "\xE2\x82\xAC" FFFD "\xE2\x82\xAC"}));

struct LowerCase {
  const char* in;
  const char* out;
};

class Lower : public ::testing::TestWithParam<LowerCase> {};

TEST_P(Lower, IsFullUnicodeLowerCasing) { EXPECT_EQ(text::lower(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Table, Lower,
    ::testing::Values(LowerCase{"README.MD", "readme.md"}, LowerCase{"\xC3\x84PFEL", "\xC3\xA4pfel"},  // Äpfel
                      LowerCase{"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},               // final sigma
                      LowerCase{"\xC4\xB0", "i\xCC\x87"},       // dotted capital I
                      LowerCase{"\xE1\xBA\x9E", "\xC3\x9F"}));  // capital sharp s

struct ExtCase {
  const char* name;
  const char* ext;
};

class Extension : public ::testing::TestWithParam<ExtCase> {};

TEST_P(Extension, FollowsTheLastDot) { EXPECT_EQ(fs::extension_of(GetParam().name), GetParam().ext); }

// The extension is lower-cased and repaired the same way. A name whose only dot is its first
// character, a trailing dot and ".." all yield an empty extension.
INSTANTIATE_TEST_SUITE_P(Table, Extension,
                         ::testing::Values(ExtCase{"a.TXT", "txt"}, ExtCase{"archive.tar.GZ", "gz"},
                                           ExtCase{".gitignore", ""}, ExtCase{"README", ""}, ExtCase{"name.", ""},
                                           ExtCase{"..", ""},
                                           ExtCase{"x.\xC3\x84"
                                                   "BC",
                                                   "\xC3\xA4"
                                                   "bc"},
                                           ExtCase{"bad.\xFF", FFFD}));

// The pair is seconds then nanoseconds. Any negative seconds give 0.0 whatever the nanoseconds.
// {1, 999999999} gives 1.9999999 rather than 2.0, so the fraction is cut to seven decimals, not
// rounded.
TEST(RecordTime, KeepsTheFractionToTenthsOfAMicrosecondAndZeroesTimesBefore1970) {
  EXPECT_EQ(fs::record_time({-1, 500}), 0.0);
  EXPECT_EQ(fs::record_time({0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(fs::record_time({1, 999999999}), 1.9999999);
  EXPECT_DOUBLE_EQ(fs::record_time({1500000000, 500000000}), 1500000000.5);
}

// An empty value means the text must be refused.
struct UnsignedCase {
  const char* text;
  std::optional<std::uint32_t> value;
};

class ParseUnsigned : public ::testing::TestWithParam<UnsignedCase> {};

TEST_P(ParseUnsigned, TakesTheWholeTextWithOneLeadingPlus) {
  EXPECT_EQ(text::parse_unsigned<std::uint32_t>(GetParam().text), GetParam().value);
}

// 4294967295 is the largest uint32 and is accepted; one more must be refused, not wrapped. A minus
// sign, leading space or trailing newline also make the text invalid.
INSTANTIATE_TEST_SUITE_P(Table, ParseUnsigned,
                         ::testing::Values(UnsignedCase{"42", 42}, UnsignedCase{"+7", 7},
                                           UnsignedCase{"4294967295", 4294967295u},
                                           UnsignedCase{"4294967296", std::nullopt}, UnsignedCase{"", std::nullopt},
                                           UnsignedCase{"+", std::nullopt}, UnsignedCase{"++1", std::nullopt},
                                           UnsignedCase{"-1", std::nullopt}, UnsignedCase{" 1", std::nullopt},
                                           UnsignedCase{"1\n", std::nullopt}, UnsignedCase{"12a", std::nullopt}));

// The bound comes from the type asked for: 2^64-1 fits uint64_t, and one more is refused.
TEST(ParseUnsigned, FitsTheWidthAsked) {
  EXPECT_EQ(text::parse_unsigned<std::uint64_t>("18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(text::parse_unsigned<std::uint64_t>("18446744073709551616"), std::nullopt);
}

struct FloatCase {
  const char* text;
  std::optional<double> value;
};

class ParseFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ParseFloat, TakesOneFiniteDecimalNumber) { EXPECT_EQ(text::parse_float(GetParam().text), GetParam().value); }

// One sign is allowed. Infinity, NaN, hexadecimal and an overflowing exponent such as 1e999 are
// refused, as is any trailing character.
INSTANTIATE_TEST_SUITE_P(Table, ParseFloat,
                         ::testing::Values(FloatCase{"1700000000", 1700000000.0}, FloatCase{"+1.5", 1.5},
                                           FloatCase{"-2e3", -2000.0}, FloatCase{"0.25", 0.25},
                                           FloatCase{"+-5", std::nullopt}, FloatCase{"++5", std::nullopt},
                                           FloatCase{"+", std::nullopt}, FloatCase{"", std::nullopt},
                                           FloatCase{"inf", std::nullopt}, FloatCase{"nan", std::nullopt},
                                           FloatCase{"1e999", std::nullopt}, FloatCase{"0x10", std::nullopt},
                                           FloatCase{"1.5 ", std::nullopt}));

// The conversions Windows' file names and case mapping cross through; the
// same code runs here, with wide strings holding UTF-16 code units.
TEST(Utf16, ConvertsBothWaysAndReplacesWhatIsNotText) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case round_trips[] = {
      {"", L""},
      {"plain.txt", L"plain.txt"},
      {"\xc3\xa9t\xc3\xa9", {0xE9, L't', 0xE9}},
      {"\xe6\x97\xa5\xe6\x9c\xac", {0x65E5, 0x672C}},
      {"\xf0\x9f\x93\x81 x", {0xD83D, 0xDCC1, L' ', L'x'}},  // a folder emoji: a surrogate pair
  };
  // On valid text narrow_exact must give the same bytes as narrow, wrapped in an optional.
  for (const auto& c : round_trips) {
    EXPECT_EQ(text::widen(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(text::narrow(c.utf16), c.utf8) << c.utf8;
    EXPECT_EQ(text::narrow_exact(c.utf16), c.utf8) << c.utf8;
  }

  // Each maximal invalid subpart of UTF-8 is one U+FFFD.
  EXPECT_EQ(text::widen(std::string("a\xff") + "b"), (std::wstring{L'a', 0xFFFD, L'b'}));
  // A three-byte sequence cut after two bytes is one subpart, so one replacement.
  EXPECT_EQ(text::widen("\xe6\x97"), (std::wstring{0xFFFD}));
  EXPECT_EQ(text::widen("\xed\xa0\x80"), (std::wstring{0xFFFD, 0xFFFD, 0xFFFD}));  // an encoded surrogate

  // A lone surrogate: U+FFFD from the lossy conversion, nothing from the exact one.
  for (const std::wstring& lone :
       {std::wstring{L'a', 0xD800}, std::wstring{0xDC00, L'b'}, std::wstring{0xDBFF, 0xDBFF}}) {
    // The third case is two high surrogates with no low one between them.
    EXPECT_NE(text::narrow(lone).find("\xef\xbf\xbd"), std::string::npos);
    EXPECT_EQ(text::narrow_exact(lone), std::nullopt);
  }
  // The exact result shows the unpaired unit becomes a single replacement and the preceding
  // character is kept.
  EXPECT_EQ(text::narrow(std::wstring{L'a', 0xD800}), "a\xef\xbf\xbd");
}

// Keys and signatures arrive in base64; a text that is not exactly one
// padded encoding is refused rather than read some other way.
TEST(Base64, DecodesOnlyCanonicalPaddedTextSkippingTheIgnoredCharacters) {
  // An empty bytes value means the text must be refused.
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xfb\xff\xbf"},
      {" Zm9v\r\nYg==\n", "foob"},  // spaces and line ends, as files wrap it
      {"Zg", std::nullopt},         // no padding
      {"Zg=", std::nullopt},
      {"Z===", std::nullopt},
      {"Zm9v=", std::nullopt},
      {"Zh==", std::nullopt},  // bits set that no byte uses
      {"Zm9=", std::nullopt},
      {"Zg==Zg==", std::nullopt},  // text after the padding
      {"Zm9v!", std::nullopt},
      {"Zm-_", std::nullopt},  // the URL alphabet
      {std::string("Zm\0v", 4), std::nullopt},
  };
  // The second argument lists characters removed before decoding, so " Zm9v\r\nYg==\n" is read as
  // "Zm9vYg==", giving "foob". The NUL case is built with an explicit length so the string keeps
  // all four characters.
  for (const Case& c : cases) EXPECT_EQ(text::base64_decoded(c.text, " \r\n"), c.bytes) << c.text;
  // Nothing is skipped unless asked.
  EXPECT_EQ(text::base64_decoded("Zm9v Yg=="), std::nullopt);
}

}  // namespace
}  // namespace quarn
