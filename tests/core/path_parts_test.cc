// Both path flavours on every system: the Windows rules are pure string work,
// so they are tested here as much as the build's own.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/platform/path_parts.h"

namespace quarn::platform {
namespace {

// One-letter aliases keep each table row short enough to fit two cases per line.
constexpr PathStyle P = PathStyle::posix;
constexpr PathStyle W = PathStyle::windows;

// An empty optional prints as "(none)" so every operation's result, whatever its type, can be
// checked against the row's expected string.
std::string shown(const std::optional<std::string>& value) { return value ? *value : "(none)"; }
std::string shown(bool value) { return value ? "true" : "false"; }

// split_path as "root|name|name...".
std::string shown(const PathComponents& parts) {
  // The root comes first with no separator, so a relative path starts with "|". For example,
  // splitting "/a//b/./c/" gives root "/" and names a, b, c, which prints as "/|a|b|c".
  std::string out = parts.root;
  for (const std::string& name : parts.names) out += "|" + name;
  return out;
}

// One table row. The expected value is always the string form that apply produces, and b is "" for
// operations that take one path.
struct PathCase {
  const char* op;
  PathStyle style;
  const char* a;
  const char* b;  // the second argument where there is one
  const char* expected;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) {
  // This reads c.b[0], so every row must pass "" rather than a null pointer. An empty b drops the
  // comma, so a one-argument row prints as final[posix](/a/b/).
  return out << c.op << (c.style == W ? "[windows](" : "[posix](") << c.a << (c.b[0] ? ", " : "") << c.b << ")";
}

// Picks the operation by name and turns its result into text with the shown overloads. An unknown
// name records a failure and returns "", which then also fails the comparison in the test body.
std::string apply(const PathCase& c) {
  const std::string op = c.op;
  if (op == "join") return join(c.a, c.b, c.style);
  if (op == "split") return shown(split_path(c.a, c.style));
  if (op == "clean") return clean_path(c.a, c.style);
  if (op == "final") return shown(final_name(c.a, c.style));
  if (op == "parent") return shown(parent_path(c.a, c.style));
  if (op == "same") return shown(same_path(c.a, c.b, c.style));
  // The first path is tested against the second as its container. The row "/a/bc" against "/a/b"
  // expects false, so names are compared whole, not as a string prefix.
  if (op == "inside") return shown(same_or_inside(c.a, c.b, c.style));
  if (op == "absolute") return shown(is_absolute(c.a, c.style));
  ADD_FAILURE() << "unknown operation " << op;
  return {};
}

class PathFlavours : public ::testing::TestWithParam<PathCase> {};

// Streaming the case into the failure message names the exact row that broke, since parameter
// indices alone say little.
TEST_P(PathFlavours, GiveTheExpectedResult) { EXPECT_EQ(apply(GetParam()), GetParam().expected) << GetParam(); }

// In the posix rows, backslashes and "C:" are ordinary name characters. In the windows rows both
// separators are accepted but cleaned output uses backslashes. "C:x", "\x" and "/x" are expected
// not to be absolute, while a "\\srv\share" prefix counts as a root.
INSTANTIATE_TEST_SUITE_P(
    Table, PathFlavours,
    ::testing::Values(
        // A separator is added unless the folder already ends with one.
        PathCase{"join", P, "/home", "ana", "/home/ana"}, PathCase{"join", P, "/", "etc", "/etc"},
        PathCase{"join", P, "/a/", "b", "/a/b"}, PathCase{"join", P, "", "x", "/x"},
        PathCase{"join", P, "/home/a\\b", "c", "/home/a\\b/c"}, PathCase{"join", P, "C:", "x", "C:/x"},
        PathCase{"join", W, "C:\\Users", "ana", "C:\\Users\\ana"},
        PathCase{"join", W, "C:\\", "Windows", "C:\\Windows"}, PathCase{"join", W, "C:", "x", "C:\\x"},
        PathCase{"join", W, "C:/Users/", "ana", "C:/Users/ana"}, PathCase{"join", W, "C:\\a/b", "x", "C:\\a/b\\x"},
        PathCase{"join", W, "\\\\srv\\share", "x", "\\\\srv\\share\\x"}, PathCase{"join", W, "", "x", "\\x"},

        PathCase{"split", P, "/a//b/./c/", "", "/|a|b|c"}, PathCase{"split", P, "a/b", "", "|a|b"},
        PathCase{"split", P, "/", "", "/"}, PathCase{"split", P, "//a", "", "/|a"},
        PathCase{"split", P, "a\\b", "", "|a\\b"}, PathCase{"split", P, "C:\\x", "", "|C:\\x"},
        PathCase{"split", P, "", "", ""}, PathCase{"split", W, "C:\\a/b\\", "", "C:\\|a|b"},
        PathCase{"split", W, "c:/", "", "c:\\"}, PathCase{"split", W, "C:", "", "C:"},
        PathCase{"split", W, "C:x\\y", "", "C:|x|y"}, PathCase{"split", W, "\\a", "", "\\|a"},
        PathCase{"split", W, "/a", "", "\\|a"},
        PathCase{"split", W, "\\\\srv\\share\\x\\.\\y", "", "\\\\srv\\share\\|x|y"},
        PathCase{"split", W, "//srv/share", "", "\\\\srv\\share\\"}, PathCase{"split", W, "a\\\\b", "", "|a|b"},
        PathCase{"split", W, "1:\\x", "", "|1:|x"},

        PathCase{"clean", P, "/a//b/", "", "/a/b"}, PathCase{"clean", P, "", "", "."},
        PathCase{"clean", P, "./", "", "."}, PathCase{"clean", P, "//", "", "/"},
        PathCase{"clean", W, "C:/a//b/", "", "C:\\a\\b"}, PathCase{"clean", W, "C:/", "", "C:\\"},
        PathCase{"clean", W, "C:", "", "C:"}, PathCase{"clean", W, "a/./b", "", "a\\b"},
        PathCase{"clean", W, "//srv/share/x/", "", "\\\\srv\\share\\x"},

        PathCase{"final", P, "/a/b/", "", "b"}, PathCase{"final", P, "/a\\b", "", "a\\b"},
        PathCase{"final", P, "/", "", "(none)"}, PathCase{"final", P, "/a/..", "", "(none)"},
        PathCase{"final", P, "", "", "(none)"}, PathCase{"final", W, "C:\\Users\\ana\\", "", "ana"},
        PathCase{"final", W, "C:/x/y.txt", "", "y.txt"}, PathCase{"final", W, "C:\\", "", "(none)"},
        PathCase{"final", W, "C:", "", "(none)"}, PathCase{"final", W, "\\\\srv\\share", "", "(none)"},
        PathCase{"final", W, "\\\\srv\\share\\f.txt", "", "f.txt"},

        PathCase{"parent", P, "/home/ana", "", "/home"}, PathCase{"parent", P, "/home/", "", "/"},
        PathCase{"parent", P, "/", "", "(none)"}, PathCase{"parent", P, "a", "", "."},
        PathCase{"parent", P, "/a\\b/c\\d", "", "/a\\b"}, PathCase{"parent", W, "C:\\Users\\ana", "", "C:\\Users"},
        PathCase{"parent", W, "C:\\Users", "", "C:\\"}, PathCase{"parent", W, "C:/x/", "", "C:\\"},
        PathCase{"parent", W, "C:\\", "", "(none)"}, PathCase{"parent", W, "C:", "", "(none)"},
        PathCase{"parent", W, "C:x", "", "C:"}, PathCase{"parent", W, "\\\\srv\\share\\x", "", "\\\\srv\\share\\"},
        PathCase{"parent", W, "\\\\srv\\share", "", "(none)"}, PathCase{"parent", W, "relative", "", "."},

        PathCase{"same", P, "/a//b/", "/a/b", "true"}, PathCase{"same", P, "/a/b", "/a/B", "false"},
        PathCase{"same", P, "a", "/a", "false"}, PathCase{"same", P, "/a\\b", "/a/b", "false"},
        PathCase{"same", W, "C:\\a\\b", "C:/a/b/", "true"}, PathCase{"same", W, "C:\\a", "C:a", "false"},
        PathCase{"same", W, "\\a", "C:\\a", "false"}, PathCase{"same", W, "\\\\srv\\share\\a", "//srv/share/a", "true"},

        PathCase{"inside", P, "/a/b/c", "/a/b", "true"}, PathCase{"inside", P, "/a", "/a/", "true"},
        PathCase{"inside", P, "/a/bc", "/a/b", "false"}, PathCase{"inside", P, "/a", "/a/b", "false"},
        PathCase{"inside", W, "C:\\a\\b", "C:/a", "true"}, PathCase{"inside", W, "C:\\ab", "C:\\a", "false"},
        PathCase{"inside", W, "D:\\a", "C:\\a", "false"},
        PathCase{"inside", W, "\\\\srv\\other\\a", "\\\\srv\\share", "false"},

        PathCase{"absolute", P, "/x", "", "true"}, PathCase{"absolute", P, "x", "", "false"},
        PathCase{"absolute", P, "", "", "false"}, PathCase{"absolute", P, "C:\\x", "", "false"},
        PathCase{"absolute", W, "C:\\x", "", "true"}, PathCase{"absolute", W, "C:/x", "", "true"},
        PathCase{"absolute", W, "C:x", "", "false"}, PathCase{"absolute", W, "\\x", "", "false"},
        PathCase{"absolute", W, "/x", "", "false"}, PathCase{"absolute", W, "\\\\srv\\share", "", "true"},
        PathCase{"absolute", W, "x", "", "false"}));

// The remaining calls pass no style, so they follow the build's native flavour checked on the
// first line.
TEST(NativePathStyle, IsThePosixFlavourInThisBuild) {
  EXPECT_EQ(kNativePathStyle, PathStyle::posix);
  // What the commands call, without naming a flavour.
  EXPECT_EQ(join("C:", "x"), "C:/x");
  // Under posix rules "a\b" is one name, so only the last "/c" is removed.
  EXPECT_EQ(parent_path("/a\\b/c"), "/a\\b");
  // A drive letter means nothing to posix rules, so this path counts as relative.
  EXPECT_FALSE(is_absolute("C:\\x"));
}

}  // namespace
}  // namespace quarn::platform
