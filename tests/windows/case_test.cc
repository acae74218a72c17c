// Case mapping on Windows, by the system's own Unicode tables: the text
// crosses to UTF-16 and back whole (characters outside the Basic
// Multilingual Plane as surrogate pairs, invalid bytes as U+FFFD), and what
// every system version maps the same way comes out lower-cased.
#include <gtest/gtest.h>

#include "core/text/text.h"

namespace quarn {
namespace {

struct CaseCase {
  const char* in;
  const char* lowered;
};

// Mappings of one character to one, which the system's ICU and the
// invariant fallback both make.
constexpr CaseCase kLower[] = {
    {"README.MD", "readme.md"},
    {"\xC3\x84PFEL", "\xC3\xA4pfel"},                                              // Äpfel
    {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},                      // МИР
    {"\xF0\x9F\x98\x80 \xC3\x89T\xC3\x89", "\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9"},  // an emoji stays whole
    {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},                      // no case at all
};

TEST(WindowsCase, LowerCasesBeyondAscii) {
  for (const CaseCase& c : kLower) {
    EXPECT_EQ(text::lower(c.in), c.lowered) << c.in;
    EXPECT_EQ(text::fold_case(c.in), c.lowered) << c.in;
  }
}

TEST(WindowsCase, FoldingReplacesInvalidBytes) {
  EXPECT_EQ(text::fold_case("\xC3\x84"
                            "\xFF"
                            "B"),
            "\xC3\xA4"
            "\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(text::fold_case("\xC3\x84"
                            "\xED\xA0\x80"),
            "\xC3\xA4"
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(text::fold_case(""), "");
}

}  // namespace
}  // namespace quarn
