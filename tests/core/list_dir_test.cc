// list_dir on real folders: the record, its key order and JSON forms, links,
// times, odd names, enumeration order and the failure texts.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/base/parallel_blocks.h"
#include "core/commands/reply.h"
#include "core/fs/list_dir.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using nlohmann::json;
using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::TempDir;
using quarn::testing::write_file;

// Lists a folder and parses the reply. On failure the test is already marked failed and an empty
// array is returned, so the calling checks fail on content instead of parse throwing on an error
// text.
json list(const std::string& path, bool detect) {
  Reply reply = to_reply(fs::list_dir(path, detect));
  EXPECT_TRUE(reply.ok) << reply.text;
  return reply.ok ? json::parse(reply.text) : json::array();
}

// Indexes the records by name so checks do not depend on enumeration order; a repeated name would
// keep only the last record.
std::map<std::string, json> by_name(const json& entries) {
  std::map<std::string, json> out;
  for (const auto& e : entries) out[e["name"].get<std::string>()] = e;
  return out;
}

// Sets the access and modification times to the same instant. AT_SYMLINK_NOFOLLOW changes a link
// itself, not its target. ASSERT_EQ in a void helper returns from the helper only.
void set_mtime(const std::string& path, time_t seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The extension is whatever follows the last dot, lowercased ("archive.tar.GZ" gives "gz"); a
// leading-dot name is hidden and has no extension; a trailing dot gives an empty one; a folder has
// no extension even with a dot in its name, and its size is 0.
TEST(ListDir, GivesOneRecordPerEntryWithTheKeysInOrder) {
  TempDir tmp;
  for (const char* f : {"a.TXT", "archive.tar.GZ", ".gitignore", "README", "name."}) write_file(tmp / f, "12345");
  make_dirs(tmp / "src.old");
  json entries = list(tmp.path(), true);
  ASSERT_EQ(entries.size(), 6u);
  // Every record carries exactly ten keys, whatever the entry is.
  for (const auto& e : entries) EXPECT_EQ(e.size(), 10u);
  auto rows = by_name(entries);
  struct Want {
    const char* name;
    const char* ext;
    bool hidden, is_dir;
    int size;
  };
  for (Want w : {Want{"a.TXT", "txt", false, false, 5}, Want{"archive.tar.GZ", "gz", false, false, 5},
                 Want{".gitignore", "", true, false, 5}, Want{"README", "", false, false, 5},
                 Want{"name.", "", false, false, 5}, Want{"src.old", "", false, true, 0}}) {
    SCOPED_TRACE(w.name);
    const json& e = rows.at(w.name);
    EXPECT_EQ(e["ext"], w.ext);
    EXPECT_EQ(e["hidden"], w.hidden);
    EXPECT_EQ(e["is_dir"], w.is_dir);
    EXPECT_EQ(e["size"], w.size);
    EXPECT_EQ(e["path"], tmp / w.name);
    EXPECT_TRUE(e["project"].is_null());
    EXPECT_TRUE(e["link"].is_null());
  }

  // The key order is read through ordered_json, which keeps keys as written, whereas the plain
  // json type sorts them.
  Reply raw = to_reply(fs::list_dir(tmp.path(), false));
  auto ordered = nlohmann::ordered_json::parse(raw.text);
  std::vector<std::string> keys;
  for (auto& [key, value] : ordered[0].items()) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAre("name", "path", "is_dir", "size", "modified", "created", "ext", "hidden",
                                           "project", "link"));
}

// A whole second is written as "1500000000.0" and a quarter second past it as "1500000000.25". A
// time ten years before 1970 (-86400 * 365 * 10 = -315360000) is written as 0.0.
TEST(ListDir, TimesAreFloatsWithTheFractionKeptAndZeroBefore1970) {
  TempDir tmp;
  write_file(tmp / "whole", "");
  write_file(tmp / "half", "");
  write_file(tmp / "old", "");
  set_mtime(tmp / "whole", 1500000000, 0);
  set_mtime(tmp / "half", 1500000000, 250000000);
  set_mtime(tmp / "old", -86400 * 365 * 10, 0);
  Reply raw = to_reply(fs::list_dir(tmp.path(), false));
  ASSERT_TRUE(raw.ok);
  // The trailing comma in each substring pins the raw text itself, not just a value that parses
  // equal.
  EXPECT_THAT(raw.text, ::testing::HasSubstr("\"modified\":1500000000.0,"));
  EXPECT_THAT(raw.text, ::testing::HasSubstr("\"modified\":1500000000.25,"));
  auto rows = by_name(json::parse(raw.text));
  EXPECT_EQ(rows.at("old")["modified"], 0.0);
  EXPECT_TRUE(rows.at("half")["created"].is_number_float());
}

// A link to a folder is reported from the link itself, not its target: is_dir is false, the
// extension comes from the link's name ("link.d" gives "d"), and only the real folder "rusty" gets
// a detected kind. A dangling link is listed too.
TEST(ListDir, ALinkToAFolderIsNotAFolderAndIsNeverDetected) {
  TempDir tmp;
  write_file(tmp / "rusty/Cargo.toml", "");
  make_symlink(tmp / "rusty", tmp / "link.d");
  make_symlink("nowhere", tmp / "dangling");
  auto rows = by_name(list(tmp.path(), true));
  const json& link = rows.at("link.d");
  EXPECT_EQ(link["is_dir"], false);
  EXPECT_EQ(link["size"], (tmp / "rusty").size());  // the link's own size: its target's length
  EXPECT_EQ(link["ext"], "d");
  EXPECT_TRUE(link["project"].is_null());
  EXPECT_EQ(rows.at("rusty")["project"], "Rust");
  EXPECT_EQ(rows.at("dangling")["is_dir"], false);
}

// A link stays a non-folder entry, but says what it points to and, for a
// folder, where that folder really is: the page marks links and opens
// linked folders from that, without walks ever following them.
TEST(ListDir, ALinkSaysWhatItPointsTo) {
  TempDir tmp;
  write_file(tmp / "real/deep/file.txt", "x");
  write_file(tmp / "notes.txt", "12345");
  ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0600), 0);
  make_dirs(tmp / "in");
  make_symlink(tmp / "real", tmp / "in/absolute");
  make_symlink("../real/deep", tmp / "in/relative");
  make_symlink("../notes.txt", tmp / "in/file");
  make_symlink("../pipe", tmp / "in/fifo");
  make_symlink("nowhere/at all", tmp / "in/dangling");
  make_symlink("loop-b", tmp / "in/loop-a");
  make_symlink("loop-a", tmp / "in/loop-b");
  make_symlink("chain", tmp / "in/self");
  make_symlink("absolute", tmp / "in/chain");
  // A target 3001 bytes long is reported in full; nothing exists there, so its folder is null.
  const std::string long_target = "/" + std::string(3000, 'x');
  make_symlink(long_target, tmp / "in/long");
  // A target that is not UTF-8 comes back with the bad byte replaced.
  make_symlink("caf\xE9", tmp / "in/latin1");
  auto rows = by_name(list(tmp / "in", true));
  // canonical also resolves any links above the temporary folder, so the expected folder is where
  // it really lives.
  const std::string real = std::filesystem::canonical(tmp / "real").string();
  struct Want {
    const char* name;
    std::string target;
    json folder;
  };
  // target is the link's text as stored, so relative targets stay relative. folder is filled in
  // only when the chain ends at a folder: "self" → "chain" → "absolute" → real resolves, the loop
  // never resolves, and a file or fifo target is no folder, so those get null.
  for (const Want& w : {Want{"absolute", tmp / "real", real}, Want{"relative", "../real/deep", real + "/deep"},
                        Want{"file", "../notes.txt", nullptr}, Want{"fifo", "../pipe", nullptr},
                        Want{"dangling", "nowhere/at all", nullptr}, Want{"loop-a", "loop-b", nullptr},
                        Want{"loop-b", "loop-a", nullptr}, Want{"self", "chain", real}, Want{"chain", "absolute", real},
                        Want{"long", long_target, nullptr}, Want{"latin1", "caf\uFFFD", nullptr}}) {
    SCOPED_TRACE(w.name);
    const json& e = rows.at(w.name);
    EXPECT_EQ(e["is_dir"], false);
    EXPECT_TRUE(e["project"].is_null());
    EXPECT_EQ(e["link"], (json{{"target", w.target}, {"folder", w.folder}}));
  }
  // Whatever is not a link says so with null.
  EXPECT_TRUE(by_name(list(tmp.path(), true)).at("real")["link"].is_null());
  EXPECT_TRUE(by_name(list(tmp.path(), true)).at("pipe")["link"].is_null());
}

// Without the detect flag every record's project is null, even for folders holding manifests; with
// it the kinds appear.
TEST(ListDir, WithoutDetectNoFolderGetsAKind) {
  TempDir tmp;
  write_file(tmp / "web/package.json", "{}");
  write_file(tmp / "svc/go.mod", "");
  for (const auto& e : list(tmp.path(), false)) EXPECT_TRUE(e["project"].is_null()) << e;
  auto rows = by_name(list(tmp.path(), true));
  EXPECT_EQ(rows.at("web")["project"], "Node");
  EXPECT_EQ(rows.at("svc")["project"], "Go");
}

// Bytes FF and E9 are not valid UTF-8, so each becomes a replacement character in the name; the
// extension and the path are built from the replaced name.
TEST(ListDir, NamesThatAreNotUtf8ComeBackWithReplacementCharacters) {
  TempDir tmp;
  write_file(tmp / "bad\xFFname.t\xE9xt", "");
  write_file(tmp / "good\xC3\xA9", "");
  auto rows = by_name(list(tmp.path(), false));
  ASSERT_TRUE(rows.count("bad\xEF\xBF\xBDname.t\xEF\xBF\xBDxt"));
  EXPECT_EQ(rows.at("bad\xEF\xBF\xBDname.t\xEF\xBF\xBDxt")["ext"], "t\xEF\xBF\xBDxt");
  EXPECT_EQ(rows.at("bad\xEF\xBF\xBDname.t\xEF\xBF\xBDxt")["path"], tmp / "bad\xEF\xBF\xBDname.t\xEF\xBF\xBDxt");
  EXPECT_TRUE(rows.count("good\xC3\xA9"));
}

// The expected names come from directory_iterator, which reads the folder in the file system's
// order too. The request carries a trailing slash, yet each path has a single separator, and
// listing "/" gives "/tmp", not "//tmp".
TEST(ListDir, KeepsTheFileSystemsOrderAndNeverDoublesTheSeparator) {
  TempDir tmp;
  for (int i = 0; i < 40; ++i) write_file(tmp / ("f" + std::to_string(i)), "");
  std::vector<std::string> expected;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path())) expected.push_back(e.path().filename());
  std::vector<std::string> got;
  for (const auto& e : list(tmp.path() + "/", false)) {
    got.push_back(e["name"]);
    EXPECT_EQ(e["path"], tmp / e["name"].get<std::string>());
  }
  EXPECT_EQ(got, expected);

  bool saw_tmp = false;
  for (const auto& e : list("/", false)) saw_tmp |= e["path"] == "/tmp";
  EXPECT_TRUE(saw_tmp);
}

// Every hundredth index is a folder with a manifest (15 in all); the rest are files whose size is
// the index mod 7.
TEST(ListDir, ABigFolderKeepsItsOrderAndEveryEntry) {
  // Large folders are written in blocks on several threads.
  TempDir tmp;
  for (int i = 0; i < 1500; ++i) {
    if (i % 100 == 0) {
      write_file(tmp / ("p" + std::to_string(i) + "/Cargo.toml"), "");
    } else {
      write_file(tmp / ("f" + std::to_string(i)), std::string(i % 7, 'x'));
    }
  }
  std::vector<std::string> expected;
  for (const auto& e : std::filesystem::directory_iterator(tmp.path())) expected.push_back(e.path().filename());
  std::vector<std::string> got;
  for (const auto& e : list(tmp.path(), true)) {
    got.push_back(e["name"]);
    const std::string name = e["name"];
    if (name[0] == 'p') {
      EXPECT_EQ(e["project"], "Rust") << name;
    } else {
      // For "f123", stoi("123") % 7 = 4, so that file must report size 4.
      EXPECT_EQ(e["size"], std::stoi(name.substr(1)) % 7) << name;
    }
  }
  EXPECT_EQ(got, expected);
}

// An empty folder answers the text "[]" exactly, not just something that parses as empty.
TEST(ListDir, AnEmptyFolderIsAnEmptyArray) {
  TempDir tmp;
  Reply reply = to_reply(fs::list_dir(tmp.path(), true));
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.text, "[]");
}

// The failure text is "Can't open " plus the path exactly as sent, then the system's message with
// its errno in "(os error N)" form.
TEST(ListDir, FailuresNameThePathAsSent) {
  TempDir tmp;
  write_file(tmp / "file.txt", "");
  struct Case {
    std::string path, error;
  };
  for (const Case& c : {Case{tmp / "missing", "No such file or directory (os error 2)"},
                        Case{tmp / "file.txt", "Not a directory (os error 20)"}}) {
    Reply reply = to_reply(fs::list_dir(c.path, true));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "Can't open " + c.path + ": " + c.error);
  }
}

// Mode 0 stops a non-root user from reading the folder. The listing runs through run_unprivileged
// because permission bits do not hold back root.
TEST(ListDir, AnUnreadableFolderFailsWithTheSystemsText) {
  TempDir tmp;
  make_dirs(tmp / "locked");
  write_file(tmp / "locked/secret", "");
  chmod((tmp / "locked").c_str(), 0);
  std::string path = tmp / "locked";
  std::string text = quarn::testing::run_unprivileged([&] { return to_reply(fs::list_dir(path, true)).text; });
  EXPECT_EQ(text, "Can't open " + path + ": Permission denied (os error 13)");
}

// A folder another user may read but not search (mode 0744, owned by root):
// the names come, the metadata does not. Every name is listed, a folder as a
// folder (the listing says so), with zero sizes and times; it listed as [].
TEST(ListDir, AReadableButUnsearchableFolderListsEveryName) {
  // With 0744 other users may read the folder but not search it, so names arrive while each
  // entry's metadata cannot be read. The entry type from the listing still marks "sub" as a
  // folder, while name-based fields (extension, hidden) are filled as usual.
  TempDir tmp;
  std::string path = tmp / "shut";
  make_dirs(path + "/sub/inner");
  write_file(path + "/notes.TXT", "12345");
  write_file(path + "/.hidden", "1");
  make_symlink("notes.TXT", path + "/link");
  ASSERT_EQ(mkfifo((path + "/fifo").c_str(), 0644), 0);
  write_file(path + "/sub/Cargo.toml", "");
  chmod(path.c_str(), 0744);
  std::string text = quarn::testing::run_unprivileged([&] { return to_reply(fs::list_dir(path, true)).text; });
  // Parsing without exceptions turns an error text into a discarded value, so the ASSERT below
  // reports the raw reply instead of throwing.
  json entries = json::parse(text, nullptr, /*allow_exceptions=*/false);
  ASSERT_TRUE(entries.is_array()) << text;
  auto rows = by_name(entries);
  ASSERT_EQ(rows.size(), 5u) << text;
  struct Want {
    const char* name;
    bool is_dir;
    const char* ext;
    bool hidden;
  };
  for (Want w : {Want{"sub", true, "", false}, Want{"notes.TXT", false, "txt", false}, Want{".hidden", false, "", true},
                 Want{"link", false, "", false}, Want{"fifo", false, "", false}}) {
    SCOPED_TRACE(w.name);
    const json& e = rows[w.name];
    EXPECT_EQ(e["path"], path + "/" + w.name);
    EXPECT_EQ(e["is_dir"], w.is_dir);
    EXPECT_EQ(e["size"], 0);
    EXPECT_EQ(e["modified"], 0.0);
    EXPECT_EQ(e["created"], 0.0);
    EXPECT_EQ(e["ext"], w.ext);
    EXPECT_EQ(e["hidden"], w.hidden);
    EXPECT_TRUE(e["project"].is_null());
  }
}

// The block loop list_dir shares its per-entry work out with while it still
// reads: every item is worked on once, in a block of at most the block size,
// and the outputs come back in reading order whatever the thread count.
TEST(MapBlocksAsRead, WorksOnEveryItemOnceAndKeepsTheReadingOrder) {
  // Cases: no items; one item; exactly one full block; one more than a block (513 splits into 512
  // and 1); many blocks of 7 with 4 threads and with 1 thread; and blocks of 1 with more threads
  // than items.
  struct Case {
    int count;
    size_t block_size, max_threads;
  };
  for (Case c : {Case{0, 512, 4}, Case{1, 512, 4}, Case{512, 512, 4}, Case{513, 512, 4}, Case{2000, 7, 4},
                 Case{2000, 7, 1}, Case{10, 1, 16}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " items in blocks of " << c.block_size << ", " << c.max_threads
                                      << " threads");
    // seen is atomic because the work callback may run on several threads at once.
    int next = 0;
    std::vector<std::atomic<int>> seen(static_cast<size_t>(c.count));
    std::atomic<bool> oversized{false};
    auto outs = map_blocks_as_read<int, std::vector<int>>(
        [&](int& item) {
          // The reader hands out 0, 1, ... count-1 and returns false after the last one, which
          // ends the input.
          if (next == c.count) return false;
          item = next++;
          return true;
        },
        c.block_size, c.max_threads,
        [&](std::vector<int>& items, std::vector<int>& out) {
          // Any empty block, or a block larger than block_size, sets the flag checked after the
          // run.
          if (items.empty() || items.size() > c.block_size) oversized = true;
          for (int i : items) ++seen[static_cast<size_t>(i)];
          out = items;
        });
    EXPECT_FALSE(oversized);
    std::vector<int> joined;
    for (const auto& out : outs) joined.insert(joined.end(), out.begin(), out.end());
    std::vector<int> all(static_cast<size_t>(c.count));
    // The expected result is every item from 0 to count-1 in reading order; joining the outputs
    // must reproduce it exactly.
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(joined, all);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "item " << i;
  }
}

}  // namespace
}  // namespace quarn
