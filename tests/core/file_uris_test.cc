// The texts files travel in between programs: names that need escaping
// come back byte for byte, and what names no local file is refused.
#include "core/host/file_uris.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarn::host {
namespace {

using ::testing::ElementsAre;

// Names a uri-list line must carry whole: spaces, escapes and delimiters of
// URIs, line breaks, quotes, and bytes that are not UTF-8.
const std::vector<std::string> kHostile = {
    "/tmp/plain.txt",
    "/tmp/with space/and  two",
    "/tmp/100%/%41 not an escape",
    "/tmp/#hash?query=1&x;y",
    "/tmp/line\nbreak\r\nand CR",
    "/tmp/\"double\" 'single' `back`",
    std::string("/tmp/latin1 \xe9t\xe9 \xff\xfe"),
    "/tmp/ünïcødé 日本",
    "/tmp/-starts-with-dash",
};

TEST(FileUris, HostileNamesComeBackByteForByte) {
  for (const std::string& path : kHostile) {
    const std::string uri = file_uri(path);
    ASSERT_EQ(uri.rfind("file://", 0), 0u) << uri;
    // Nothing but unreserved characters, "/" and escapes: no line break, space or delimiter.
    EXPECT_EQ(uri.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/%", 7),
              std::string::npos)
        << uri;
    auto back = path_of_uri(uri);
    ASSERT_TRUE(back) << uri << ": " << back.error().message;
    EXPECT_EQ(*back, path);
  }
  auto files = files_of_uri_list(uri_list(kHostile));
  ASSERT_TRUE(files && *files);
  EXPECT_EQ((*files)->paths, kHostile);
  EXPECT_FALSE((*files)->cut);
}

TEST(FileUris, WritesTheFormsOtherProgramsRead) {
  const std::vector<std::string> paths = {"/a b/c", "/d"};
  EXPECT_EQ(uri_list(paths), "file:///a%20b/c\r\nfile:///d\r\n");
  EXPECT_EQ(copied_files(paths, false), "copy\nfile:///a%20b/c\nfile:///d");
  EXPECT_EQ(copied_files(paths, true), "cut\nfile:///a%20b/c\nfile:///d");
  EXPECT_EQ(plain_paths({"/a b/c", std::string("/\xff")}), "/a b/c\n/\xef\xbf\xbd");
}

TEST(FileUris, ReadsWhatOtherProgramsWrite) {
  // Lower-case escapes, a localhost authority, comments, blank lines and a
  // last line without its line end.
  auto list = files_of_uri_list("# dragged\r\nfile:///a%c3%a9\r\n\r\nfile://localhost/b/c\r\nFILE:///d");
  ASSERT_TRUE(list && *list);
  EXPECT_THAT((*list)->paths, ElementsAre("/a\xc3\xa9", "/b/c", "/d"));

  auto cut = files_of_copied_files("cut\nfile:///x/one\nfile:///x/two\n");
  ASSERT_TRUE(cut && *cut);
  EXPECT_TRUE((*cut)->cut);
  EXPECT_THAT((*cut)->paths, ElementsAre("/x/one", "/x/two"));
  auto copy = files_of_copied_files("copy\nfile:///x/one");
  ASSERT_TRUE(copy && *copy);
  EXPECT_FALSE((*copy)->cut);

  // Neither copy nor cut first: no file list at all.
  auto other = files_of_copied_files("move\nfile:///x");
  ASSERT_TRUE(other);
  EXPECT_FALSE(*other);
  auto empty = files_of_uri_list("# nothing\r\n");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(*empty);
}

TEST(FileUris, RefusesWhatNamesNoLocalFile) {
  struct Case {
    const char* list;
    const char* refusal;
  };
  const Case cases[] = {
      {"https://example.com/a.txt", "Can't paste \"https://example.com/a.txt\": only local files can be pasted."},
      {"trash:///a.txt", "Can't paste \"trash:///a.txt\": only local files can be pasted."},
      {"sftp://host/a", "Can't paste \"sftp://host/a\": only local files can be pasted."},
      {"file:///ok\r\nsmb://server/share", "Can't paste \"smb://server/share\": only local files can be pasted."},
      {"a/relative/path", "Can't paste \"a/relative/path\": it is not a full file address."},
      {"/absolute/but/no/uri", "Can't paste \"/absolute/but/no/uri\": it is not a full file address."},
      {"file:relative", "Can't paste \"file:relative\": it is not a full file address."},
      {"file://otherhost/a", "Can't paste \"file://otherhost/a\": it is on another machine."},
      {"file:///a%2", "Can't paste \"file:///a%2\": it holds a broken escape."},
      {"file:///a%zz", "Can't paste \"file:///a%zz\": it holds a broken escape."},
      {"file:///a%00b", "Can't paste \"file:///a%00b\": a file name cannot hold NUL."},
      {"file:///a?x=1", "Can't paste \"file:///a?x=1\": it is not a plain file address."},
  };
  for (const Case& c : cases) {
    auto files = files_of_uri_list(c.list);
    ASSERT_FALSE(files) << c.list;
    EXPECT_EQ(files.error().message, c.refusal);
  }
}

TEST(FileUris, PlainTextIsAFileListOnlyWhenEveryLineNamesAFile) {
  auto paths = files_of_plain_text("/a/b\nfile:///c%20d\n");
  ASSERT_TRUE(paths);
  EXPECT_THAT(paths->paths, ElementsAre("/a/b", "/c d"));
  EXPECT_FALSE(files_of_plain_text("hello world"));
  EXPECT_FALSE(files_of_plain_text("/a/b\nsome words"));
  EXPECT_FALSE(files_of_plain_text("https://example.com"));
  EXPECT_FALSE(files_of_plain_text(""));
}

}  // namespace
}  // namespace quarn::host
