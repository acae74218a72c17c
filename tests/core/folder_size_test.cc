// folder_size on real trees: exact totals, links counted with their own size
// and never followed, missing paths and files, unreadable folders, and a
// tree deeper than any path buffer would allow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/reply.h"
#include "core/fs/folder_size.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::TempDir;
using quarn::testing::write_file;

std::string measure(const std::string& path) {
  Reply reply = to_reply(fs::folder_size(path));
  EXPECT_TRUE(reply.ok) << reply.text;
  return reply.text;
}

struct TreeCase {
  const char* name;
  // Builds the tree under the given folder and answers the path to measure.
  std::function<std::string(const TempDir&)> build;
  std::string total;
};

class FolderSizeTrees : public ::testing::TestWithParam<TreeCase> {};

TEST_P(FolderSizeTrees, AddUpExactly) {
  TempDir tmp;
  std::string path = GetParam().build(tmp);
  EXPECT_EQ(measure(path), GetParam().total);
}

std::string wide_tree(const TempDir& tmp) {
  // Enough folders that both walkers take turns on the shared stack.
  for (int d = 0; d < 40; ++d) {
    for (int f = 0; f < 25; ++f) {
      write_file(tmp / ("t/d" + std::to_string(d) + "/inner/f" + std::to_string(f)), std::string(d + f, 'x'));
    }
  }
  return tmp / "t";
}

// Sum over d < 40, f < 25 of (d + f) bytes: 25 * 780 + 40 * 300.
constexpr int kWideTotal = 25 * 780 + 40 * 300;

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderSizeTrees,
    ::testing::Values(TreeCase{"EmptyFolderIsZero",
                               [](const TempDir& tmp) {
                                 make_dirs(tmp / "t");
                                 return tmp / "t";
                               },
                               "0"},
                      TreeCase{"FileAndSubfolderFile",
                               [](const TempDir& tmp) {
                                 write_file(tmp / "t/a.txt", std::string(10, 'a'));
                                 write_file(tmp / "t/sub/b.txt", std::string(5, 'b'));
                                 return tmp / "t";
                               },
                               "15"},
                      TreeCase{"LinkToParentFinishesAndCountsItsOwnLength",
                               [](const TempDir& tmp) {
                                 write_file(tmp / "t/a.txt", std::string(10, 'a'));
                                 write_file(tmp / "t/sub/b.txt", std::string(5, 'b'));
                                 make_symlink("..", tmp / "t/sub/up");  // the link's size is its text: 2
                                 return tmp / "t";
                               },
                               "17"},
                      TreeCase{"LinkToAFileCountsTheLinkNotTheFile",
                               [](const TempDir& tmp) {
                                 write_file(tmp / "big.bin", std::string(1000, 'z'));
                                 make_dirs(tmp / "t");
                                 make_symlink("../big.bin", tmp / "t/link");  // 10 bytes of link text
                                 return tmp / "t";
                               },
                               "10"},
                      TreeCase{"DanglingLinkCountsItsOwnLength",
                               [](const TempDir& tmp) {
                                 make_dirs(tmp / "t");
                                 make_symlink("missing", tmp / "t/dangling");
                                 return tmp / "t";
                               },
                               "7"},
                      TreeCase{"NothingIsSkippedByName",
                               [](const TempDir& tmp) {
                                 write_file(tmp / "t/.git/objects/ab", std::string(7, 'g'));
                                 write_file(tmp / "t/node_modules/pkg/index.js", std::string(3, 'n'));
                                 write_file(tmp / "t/.hidden", std::string(2, 'h'));
                                 return tmp / "t";
                               },
                               "12"},
                      TreeCase{"AFolderGivenThroughALinkIsMeasured",
                               [](const TempDir& tmp) {
                                 write_file(tmp / "t/a.txt", std::string(10, 'a'));
                                 make_symlink(tmp / "t", tmp / "to-t");
                                 return tmp / "to-t";
                               },
                               "10"},
                      TreeCase{"MissingPathIsZero", [](const TempDir& tmp) { return tmp / "nothing-here"; }, "0"},
                      TreeCase{"AFileIsZero",
                               [](const TempDir& tmp) {
                                 write_file(tmp / "file.txt", std::string(10, 'a'));
                                 return tmp / "file.txt";
                               },
                               "0"},
                      TreeCase{"ManyFoldersStayExact", wide_tree, std::to_string(kWideTotal)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderSize, SkipsFoldersItCannotListAndCountsTheRest) {
  TempDir tmp;
  write_file(tmp / "t/ok.txt", std::string(7, 'o'));
  write_file(tmp / "t/locked/secret.txt", std::string(100, 's'));
  write_file(tmp / "t/sub/blind/hidden.txt", std::string(30, 'b'));  // may be entered, not listed
  ASSERT_EQ(chmod((tmp / "t/locked").c_str(), 0), 0);
  ASSERT_EQ(chmod((tmp / "t/sub/blind").c_str(), 0311), 0);

  std::string path = tmp / "t";
  EXPECT_EQ(quarn::testing::run_unprivileged([&] { return to_reply(fs::folder_size(path)).text; }), "7");
  // The skipped content is really there: whoever may read it counts it.
  if (quarn::testing::running_as_root()) {
    EXPECT_EQ(measure(path), "137");
  }
}

// A folder whose names may be read but which may not be entered lists
// entries whose sizes nobody can learn: no total is exact, so there is none
// (it answered 0, or the total without them, as if they held nothing).
struct ListOnlyCase {
  const char* name;
  const char* list_only;  // the folder, below the measured "t", made 0444
};

class FolderSizeListOnly : public ::testing::TestWithParam<ListOnlyCase> {};

TEST_P(FolderSizeListOnly, IsAFailureNotAShortTotal) {
  TempDir tmp;
  write_file(tmp / "t/ok.txt", std::string(7, 'o'));
  write_file(tmp / "t/listonly/file.txt", std::string(50, 'l'));
  write_file(tmp / "t/listonly/deeper/file.txt", std::string(50, 'l'));
  write_file(tmp / "t/dirs-only/inner/file.txt", std::string(20, 'd'));
  std::string folder = GetParam().list_only[0] ? tmp / (std::string("t/") + GetParam().list_only) : tmp / "t";
  ASSERT_EQ(chmod(folder.c_str(), 0444), 0);

  std::string path = tmp / "t";
  std::string answer = quarn::testing::run_unprivileged([&] {
    Reply reply = to_reply(fs::folder_size(path));
    return std::string(reply.ok ? "total " : "error ") + reply.text;
  });
  EXPECT_EQ(answer, "error Can't measure " + path + ": Permission denied (os error 13)");
  if (quarn::testing::running_as_root()) {
    EXPECT_EQ(measure(path), "127");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderSizeListOnly,
                         ::testing::Values(ListOnlyCase{"TheMeasuredFolderItself", ""},
                                           ListOnlyCase{"ASubfolderWithFiles", "listonly"},
                                           ListOnlyCase{"ASubfolderHoldingOnlyFolders", "dirs-only"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderSize, CountsATreeDeeperThanHalfThePathLimit) {
  TempDir tmp;
  std::string folder = tmp / "t";
  int levels = 0;
  while (folder.size() <= PATH_MAX / 2 + 100) {
    folder += "/dd";
    ++levels;
    write_file(folder + "/f", "x");  // one byte per level, the deepest included
  }
  EXPECT_EQ(measure(tmp / "t"), std::to_string(levels));
}

// Far deeper than the open-file limit would allow a descriptor per level,
// with sub-folders waiting at every level on the way down: under a limit
// of 64 this answered short, with no error.
TEST(FolderSize, DepthCostsNoOpenFiles) {
  TempDir tmp;
  constexpr int kLevels = 400;
  quarn::testing::make_chain(tmp / "t", kLevels, "d", /*beside=*/true);
  quarn::testing::ScopedFileLimit limit(64);
  EXPECT_EQ(measure(tmp / "t"), std::to_string(kLevels * 3 + 4));  // "f" and "leaf/g" per level, "bottom.txt"
}

// Without a descriptor to spare the total cannot be exact, so there is
// none: the call fails instead of answering short.
TEST(FolderSize, NoOpenFilesLeftIsAFailureNotAShortTotal) {
  TempDir tmp;
  quarn::testing::make_chain(tmp / "t", 5, "d", /*beside=*/true);
  std::string path = tmp / "t";
  quarn::testing::ScopedFileLimit limit(64);
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  ASSERT_FALSE(taken.empty());
  close(taken.back());  // the measured folder itself opens, nothing below it
  taken.pop_back();
  Reply reply = to_reply(fs::folder_size(path));
  for (int fd : taken) close(fd);
  EXPECT_FALSE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, "Can't measure " + path + ": Too many open files (os error 24)");
}

}  // namespace
}  // namespace quarn
