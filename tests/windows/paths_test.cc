// Paths, text and error texts as Windows gives them to the core.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/platform/dir.h"
#include "core/platform/error.h"
#include "core/platform/path_parts.h"
#include "core/platform/platform.h"
#include "core/platform/win32/wide.h"
#include "tests/windows/scratch.h"
#include "tests/windows/wine.h"

namespace quarn {
namespace {

using platform::win32::narrow;
using platform::win32::narrow_exact;
using platform::win32::widen;

// The build constants must name Windows and its path style.
TEST(WindowsPaths, TheBuildIsWindows) {
  EXPECT_EQ(platform::kName, "windows");
  EXPECT_EQ(platform::kNativePathStyle, platform::PathStyle::windows);
}

struct JoinCase {
  const char* folder;
  const char* name;
  const char* joined;
};

// Drive roots join without a doubled separator; "C:" takes one.
constexpr JoinCase kJoins[] = {
    {"C:", "x", "C:\\x"},
    {"C:\\", "x", "C:\\x"},
    {"C:\\", "Windows", "C:\\Windows"},
    {"C:\\Users", "Public", "C:\\Users\\Public"},
    {"C:\\Users\\", "Public", "C:\\Users\\Public"},
    {"C:/Users/", "Public", "C:/Users/Public"},
    {"\\\\server\\share", "x", "\\\\server\\share\\x"},
};

TEST(WindowsPaths, JoinsByTheNativeRules) {
  // A separator already at the end of the folder, whether a backslash or a slash, is reused rather
  // than doubled.
  for (const JoinCase& c : kJoins) EXPECT_EQ(platform::join(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(WindowsPaths, DriveRootsHaveNoParentAndNoName) {
  // A root yields neither a parent nor a final name.
  EXPECT_FALSE(platform::parent_path("C:\\").has_value());
  EXPECT_FALSE(platform::final_name("C:\\").has_value());
  EXPECT_EQ(platform::parent_path("C:\\dir\\file.txt").value_or(""), "C:\\dir");
  // The parent of a top-level folder is the root with its separator kept.
  EXPECT_EQ(platform::parent_path("C:\\dir").value_or(""), "C:\\");
  // A trailing separator does not change a path, but letter case does.
  EXPECT_TRUE(platform::same_path("C:\\a\\", "C:\\a"));
  EXPECT_FALSE(platform::same_path("C:\\A", "C:\\a"));
}

struct WideCase {
  std::wstring utf16;
  std::string utf8;
};

// Lone surrogates, high or low, anywhere, become one U+FFFD each.
const WideCase kNarrow[] = {
    {L"plain", "plain"},
    {L"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
    {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
    {std::wstring{L'a', 0xD800, L'b'},
     "a\xEF\xBF\xBD"
     "b"},
    {std::wstring{0xDC00}, "\xEF\xBF\xBD"},
    {std::wstring{0xD800}, "\xEF\xBF\xBD"},
    {std::wstring{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
};

// narrow always succeeds by replacing; narrow_exact gives nothing exactly when the expected text
// holds a replacement character.
TEST(WindowsText, Utf16BecomesUtf8WithLoneSurrogatesReplaced) {
  for (const WideCase& c : kNarrow) {
    EXPECT_EQ(narrow(c.utf16), c.utf8);
    const bool lone = c.utf8.find("\xEF\xBF\xBD") != std::string::npos;
    EXPECT_EQ(narrow_exact(c.utf16).has_value(), !lone);
  }
}

TEST(WindowsText, Utf8BecomesUtf16AndBack) {
  for (const WideCase& c : kNarrow) {
    // Lossy cases cannot round-trip, so they are left out.
    if (c.utf8.find("\xEF\xBF\xBD") != std::string::npos) continue;
    EXPECT_EQ(widen(c.utf8), c.utf16);
  }
  // A byte that cannot start UTF-8 becomes one replacement.
  EXPECT_EQ(widen("a\xFF"
                  "b"),
            (std::wstring{L'a', 0xFFFD, L'b'}));
  EXPECT_EQ(widen("\xED\xA0\x80"), (std::wstring{0xFFFD, 0xFFFD, 0xFFFD}));  // an encoded surrogate is not UTF-8
}

TEST(WindowsErrors, TheSystemMessageWithoutItsLineBreakThenTheCode) {
  testing::Scratch scratch;
  auto missing_file = platform::metadata(scratch / "absent.txt", true);
  ASSERT_FALSE(missing_file.ok());
  // A missing file in an existing folder gives code 2; a missing parent folder gives code 3.
  EXPECT_EQ(missing_file.error().code, ERROR_FILE_NOT_FOUND);
  auto missing_folder = platform::metadata(scratch / "absent\\x", true);
  ASSERT_FALSE(missing_folder.ok());
  EXPECT_EQ(missing_folder.error().code, ERROR_PATH_NOT_FOUND);

  const std::string text = missing_folder.error().message();
  const std::string tail = " (os error 3)";
  // Leaves room for a description of at least two characters before the code.
  ASSERT_GT(text.size(), tail.size() + 1);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  const std::string description = text.substr(0, text.size() - tail.size());
  // The system's line break and the space before it are trimmed from the description.
  EXPECT_EQ(description.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(description.back(), ' ');
}

TEST(WindowsErrors, TheSystemsOwnWording) {
  // Compares against the exact wording of the Windows message table.
  SKIP_UNDER_WINE("its message table words errors its own way");
  EXPECT_EQ(platform::OsError{ERROR_PATH_NOT_FOUND}.message(),
            "The system cannot find the path specified. (os error 3)");
  EXPECT_EQ(platform::OsError{ERROR_FILE_NOT_FOUND}.message(),
            "The system cannot find the file specified. (os error 2)");
}

}  // namespace
}  // namespace quarn
