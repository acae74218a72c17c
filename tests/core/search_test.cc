// search on real trees: the score tiers, the "ext:" clause, the hit record,
// the skip set (exact case only), links and cycles, walk order and the
// stable cut-back of the hit buffer, the time budget, limit 0 and roots
// that cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/reply.h"
#include "core/commands/table.h"
#include "core/platform/dir.h"
#include "core/search/query.h"
#include "core/search/search.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using nlohmann::json;
using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::TempDir;
using quarn::testing::write_file;

json run(const std::string& root, const std::string& query, std::uint64_t limit) {
  Reply reply = to_reply(search::search(root, query, limit));
  EXPECT_TRUE(reply.ok) << reply.text;
  return json::parse(reply.text);
}

std::vector<std::string> names(const json& result) {
  std::vector<std::string> out;
  for (const auto& hit : result["hits"]) out.push_back(hit["name"]);
  return out;
}

// The names of a folder in the order the file system lists them.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> out;
  auto dir = platform::Dir::open(folder);
  platform::DirEntry entry;
  while (dir && dir->next(entry)) out.push_back(entry.name);
  return out;
}

// --- scoring and the query, as tables -------------------------------------

struct ScoreCase {
  std::string name;  // already lower-cased, as the walk gives it
  const char* needle;
  std::optional<int> score;
};

class Score : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Score, RanksByTheFourTiers) {
  EXPECT_EQ(search::score_name(GetParam().name, GetParam().needle), GetParam().score)
      << GetParam().name << " / " << GetParam().needle;
}

INSTANTIATE_TEST_SUITE_P(Table, Score,
                         ::testing::Values(ScoreCase{"abc", "abc", 1000}, ScoreCase{"abcdef", "abc", 794},
                                           ScoreCase{"xxabc", "abc", 593}, ScoreCase{"a_b_c", "abc", 293},
                                           ScoreCase{"cab", "abc", std::nullopt}, ScoreCase{"readme", "readme", 1000},
                                           ScoreCase{"readme.md", "readme", 791},
                                           // Characters after the last matched one are not counted.
                                           ScoreCase{"axcyyyy", "ac", 292},
                                           // L and P count bytes; G counts characters.
                                           ScoreCase{"\xC3\xA4rger.md", "rger", 600 - 9 - 2},
                                           ScoreCase{"a\xC3\xA9"
                                                     "c",
                                                     "ac", 300 - 4 - 1},
                                           ScoreCase{"\xC3\xA4\xC3\xB6", "\xC3\xB6", 600 - 4 - 2},
                                           ScoreCase{"\xC3\xA4x\xC3\xB6", "\xC3\xA4\xC3\xB6", 300 - 5 - 1},
                                           // A long name sinks below zero but still matches.
                                           ScoreCase{std::string(400, 'a') + "b", "ab", 600 - 401 - 399},
                                           ScoreCase{"anything", "", 0}));

struct QueryCase {
  const char* query;
  const char* needle;
  bool clause;
  std::vector<std::string> extensions;
};

class PrepareQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(PrepareQuery, SplitsOffTheFirstExtensionClause) {
  search::Query q = search::prepare_query(GetParam().query);
  EXPECT_EQ(q.needle, GetParam().needle);
  EXPECT_EQ(q.ext_clause, GetParam().clause);
  std::vector<std::string> got(q.extensions.begin(), q.extensions.end());
  std::vector<std::string> want = GetParam().extensions;
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrepareQuery,
    ::testing::Values(
        QueryCase{"cfg ext:toml,json main", "cfg main", true, {"toml", "json"}}, QueryCase{"ext:rs", "", true, {"rs"}},
        QueryCase{"text:x", "t", true, {"x"}},                                  // the clause may start inside a word
        QueryCase{"ext:", "", true, {}}, QueryCase{"ext: rs", "rs", true, {}},  // the list ends at the first space
        QueryCase{"ext:.rs", "", true, {".rs"}}, QueryCase{"ext:rs,,md y", "y", true, {"rs", "md"}},
        QueryCase{"ext:rs,RS,Rs", "", true, {"rs"}}, QueryCase{"a ext:rs ext:md", "a ext:md", true, {"rs"}},
        QueryCase{"Main EXT:RS,Toml", "main", true, {"rs", "toml"}},
        QueryCase{"ext:md\tnotes", "", true, {"md\tnotes"}},  // only U+0020 ends the list
        QueryCase{"   readme  ", "readme", false, {}},
        QueryCase{"\t\xC3\x84RGER\xE3\x80\x80", "\xC3\xA4rger", false, {}},  // Unicode case and space
        QueryCase{"   ", "", false, {}}));

// --- whole searches on real trees -------------------------------------------

void set_mtime(const std::string& path, time_t seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(Search, GivesTheBestHitsAsEntryRecords) {
  TempDir tmp;
  write_file(tmp / "readme", "12345");
  set_mtime(tmp / "readme", 1600000000, 500000000);
  write_file(tmp / "README.md", "x");
  write_file(tmp / ".readme.txt", "x");
  write_file(tmp / "readme.d/Cargo.toml", "x");
  write_file(tmp / "unrelated.txt", "x");

  Reply reply = to_reply(search::search(tmp.path(), "readme", 60));
  ASSERT_TRUE(reply.ok);
  const std::string first = "{\"hits\":[{\"name\":\"readme\",\"path\":\"" + tmp.path() +
                            "/readme\",\"is_dir\":false,\"size\":5,\"modified\":1600000000.5,\"created\":0.0,"
                            "\"ext\":\"\",\"hidden\":false,\"project\":null,\"link\":null},";
  EXPECT_EQ(reply.text.substr(0, first.size()), first);

  auto result = nlohmann::ordered_json::parse(reply.text);
  std::vector<std::string> keys;
  for (const auto& item : result.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"hits", "scanned", "ms", "truncated"}));
  EXPECT_EQ(result["scanned"], 6);
  EXPECT_EQ(result["truncated"], false);
  EXPECT_TRUE(result["ms"].is_number_unsigned());

  // 1000, 800 - 8, 800 - 9, 600 - 11 - 1; a project folder is no project here
  // and a dot-file is not hidden; folders have an extension too.
  json hits = json::parse(reply.text)["hits"];
  EXPECT_EQ(names(json{{"hits", hits}}), (std::vector<std::string>{"readme", "readme.d", "README.md", ".readme.txt"}));
  EXPECT_EQ(hits[1], (json{{"name", "readme.d"},
                           {"path", tmp / "readme.d"},
                           {"is_dir", true},
                           {"size", 0},
                           {"modified", hits[1]["modified"]},
                           {"created", 0.0},
                           {"ext", "d"},
                           {"hidden", false},
                           {"project", nullptr},
                           {"link", nullptr}}));
  EXPECT_GT(hits[1]["modified"].get<double>(), 0);
  EXPECT_EQ(hits[3]["hidden"], false);
}

TEST(Search, HitPathsKeepTheRootAsSentAndNamesBecomeText) {
  TempDir tmp;
  write_file(tmp / "caf\xE9.txt", "x");
  json result = run(tmp.path() + "/", "caf", 10);
  ASSERT_EQ(result["hits"].size(), 1u);
  EXPECT_EQ(result["hits"][0]["name"], "caf\xEF\xBF\xBD.txt");
  EXPECT_EQ(result["hits"][0]["path"], tmp.path() + "/caf\xEF\xBF\xBD.txt");
}

TEST(Search, AnExtensionClauseKeepsOnlyFilesWithThoseExtensions) {
  TempDir tmp;
  for (const char* f : {"main.rs", "lib.RS", "notes.md", "README", ".rs", "name.", "x.rs/inner.rs"}) {
    write_file(tmp / f, "x");
  }
  const int total = 8;  // seven files and the folder x.rs

  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  json rs = run(tmp.path(), "ext:RS", 60);
  EXPECT_EQ(sorted(names(rs)), (std::vector<std::string>{"inner.rs", "lib.RS", "main.rs"}));
  for (const auto& hit : rs["hits"]) EXPECT_EQ(hit["is_dir"], false);
  EXPECT_EQ(rs["scanned"], total);

  EXPECT_EQ(names(run(tmp.path(), "main ext:rs,md", 60)), (std::vector<std::string>{"main.rs"}));
  EXPECT_EQ(names(run(tmp.path(), "ext:md,toml", 60)), (std::vector<std::string>{"notes.md"}));
  for (const char* nothing : {"ext:.rs", "ext:", "ext: , ,", "ext: rs"}) {
    SCOPED_TRACE(nothing);
    json none = run(tmp.path(), nothing, 60);
    EXPECT_TRUE(none["hits"].empty());
    EXPECT_EQ(none["scanned"], total);
  }
}

std::string toggled_case(std::string name) {
  for (char& c : name) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return name;
}

class SkipSet : public ::testing::TestWithParam<const char*> {};

TEST_P(SkipSet, IsAHitButNeverEnteredAndOnlyInExactCase) {
  const std::string name = GetParam();
  TempDir tmp;
  write_file(tmp / (name + "/needle.txt"), "x");
  json skipped = run(tmp.path(), "needle", 60);
  EXPECT_TRUE(skipped["hits"].empty());
  EXPECT_EQ(skipped["scanned"], 1);

  json itself = run(tmp.path(), name, 60);
  ASSERT_EQ(itself["hits"].size(), 1u);
  EXPECT_EQ(itself["hits"][0]["path"], tmp / name);
  EXPECT_EQ(itself["hits"][0]["is_dir"], true);

  TempDir other;
  write_file(other / (toggled_case(name) + "/needle.txt"), "x");
  json entered = run(other.path(), "needle", 60);
  EXPECT_EQ(names(entered), (std::vector<std::string>{"needle.txt"}));
  EXPECT_EQ(entered["scanned"], 2);
}

INSTANTIATE_TEST_SUITE_P(Table, SkipSet,
                         ::testing::Values("node_modules", ".git", "target", "$RECYCLE.BIN",
                                           "System Volume Information", "bin", "obj", ".next", "dist", "__pycache__",
                                           ".venv", "venv"));

TEST(Search, LinksAreHitsButNeverFollowedSoCyclesEnd) {
  TempDir tmp;
  make_dirs(tmp / "a");
  make_symlink("..", tmp / "a/loop");
  make_symlink(".", tmp / "a/self");
  make_symlink(tmp.path(), tmp / "back");
  json result = run(tmp.path(), "loop", 60);
  EXPECT_EQ(result["scanned"], 4);
  EXPECT_EQ(result["truncated"], false);
  ASSERT_EQ(result["hits"].size(), 1u);
  EXPECT_EQ(result["hits"][0]["is_dir"], false);
  EXPECT_EQ(result["hits"][0]["size"], 2);  // the link's own size: its target text ".."
}

TEST(Search, WalksDepthFirstReadingTheLastListedFolderFirst) {
  TempDir tmp;
  write_file(tmp / "p/in-p", "x");
  write_file(tmp / "q/in-q", "x");
  write_file(tmp / "top", "x");
  std::vector<std::string> expected = listing(tmp.path());
  std::vector<std::string> folders;
  for (const auto& n : expected) {
    if (n != "top") folders.push_back(n);
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) expected.push_back("in-" + *it);

  // An empty needle makes every entry a hit of score 0, in walk order.
  EXPECT_EQ(names(run(tmp.path(), "   ", 60)), expected);
}

// The paths one thread's depth-first walk meets below `folder`, in order:
// a folder's names as listed, then its sub-folders, the last listed first.
void walk_order(const std::string& folder, std::vector<std::string>& out) {
  std::vector<std::string> subs;
  for (const std::string& name : listing(folder)) {
    out.push_back(folder + "/" + name);
    if (platform::metadata(folder + "/" + name, false)->type == platform::FileType::directory) subs.push_back(name);
  }
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) walk_order(folder + "/" + *it, out);
}

// The walk is shared out over threads, which meet the folders in an order
// of their own; equal scores must still come in the one-thread walk order,
// whole and when the buffer is cut back across the threads' parts.
TEST(Search, EqualScoresKeepTheWalkOrderOfABranchingTree) {
  TempDir tmp;
  std::vector<std::string> level{tmp.path()};
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<std::string> next;
    for (const std::string& folder : level) {
      for (const char* name : {"a", "b", "c", "d"}) {
        write_file(folder + "/" + name + "/f" + std::to_string(depth), "x");
        next.push_back(folder + "/" + name);
      }
    }
    level = std::move(next);
  }
  std::vector<std::string> expected;
  walk_order(tmp.path(), expected);

  // An empty needle scores every entry 0.
  for (std::uint64_t limit : {std::uint64_t{7}, std::uint64_t{100}, std::uint64_t{100000}}) {
    json result = run(tmp.path(), "", limit);
    std::vector<std::string> paths;
    for (const auto& hit : result["hits"]) paths.push_back(hit["path"]);
    std::vector<std::string> want(expected.begin(), expected.begin() + std::min<size_t>(limit, expected.size()));
    EXPECT_EQ(paths, want) << "limit " << limit;
    EXPECT_EQ(result["scanned"], expected.size());
  }
}

TEST(Search, TheCutBackKeepsTheBestAndTheWalkOrderOfEqualScores) {
  TempDir tmp;
  for (int i = 0; i < 100; ++i) write_file(tmp / ("zzzzzq" + std::to_string(1000 + i)), "x");  // 600 - 10 - 5
  for (const char* tie : {"q1x", "q2x", "q3x", "q4x", "q5x"}) write_file(tmp / tie, "x");      // 800 - 3
  write_file(tmp / "q", "x");                                                                  // 1000
  std::vector<std::string> expected{"q"};
  for (const auto& n : listing(tmp.path())) {
    if (n.size() == 3 && expected.size() < 4) expected.push_back(n);
  }
  // With limit 4 the buffer overflows at 80 hits and is cut back again and again.
  EXPECT_EQ(names(run(tmp.path(), "Q", 4)), expected);

  // Everything scores 0 with an empty needle: the first entries met.
  std::vector<std::string> first = listing(tmp.path());
  first.resize(3);
  json all = run(tmp.path(), "", 3);
  EXPECT_EQ(names(all), first);
  EXPECT_EQ(all["scanned"], 106);
}

TEST(Search, LimitZeroStillWalksTheTree) {
  TempDir tmp;
  write_file(tmp / "a/match", "x");
  write_file(tmp / "match", "x");
  json result = run(tmp.path(), "match", 0);
  EXPECT_TRUE(result["hits"].empty());
  EXPECT_EQ(result["scanned"], 3);
  EXPECT_EQ(result["truncated"], false);
}

TEST(Search, WhenTheBudgetRunsOutTheBestHitsSoFarComeBack) {
  TempDir tmp;
  for (const char* f : {"xmatch", "match.txt", "match", "sub/match", "sub/deeper/match"}) write_file(tmp / f, "x");
  int folders_read = 0;
  auto after = [&folders_read](int allowed) {
    folders_read = 0;
    return [&folders_read, allowed] { return folders_read++ >= allowed; };
  };

  Reply one = to_reply(search::search(tmp.path(), "match", 2, after(1)));
  ASSERT_TRUE(one.ok);
  json first = json::parse(one.text);
  EXPECT_EQ(first["truncated"], true);
  EXPECT_EQ(first["scanned"], 4);  // the root's entries only
  EXPECT_EQ(names(first), (std::vector<std::string>{"match", "match.txt"}));
  EXPECT_EQ(first["hits"][0]["path"], tmp / "match");

  json whole = json::parse(to_reply(search::search(tmp.path(), "match", 2, after(3))).text);
  EXPECT_EQ(whole["truncated"], false);
  EXPECT_EQ(whole["scanned"], 7);
  EXPECT_EQ(whole["hits"][0]["path"], tmp / "match");  // equal scores: the one found first
  EXPECT_EQ(whole["hits"][1]["path"], tmp / "sub/match");
}

// With a huge limit every hit is kept, and each needs its size and time
// read after the walk: that reading is inside the budget too. Here the walk
// ends in time and the budget runs out while the hits are read, which used
// to go on past it for all of them.
TEST(Search, TheBudgetCoversReadingTheHits) {
  TempDir tmp;
  for (int i = 0; i < 600; ++i) write_file(tmp / ("match" + std::to_string(i)), std::string(i % 7, 'x'));
  int asked = 0;
  auto one_folder = [&asked] { return asked++ >= 1; };
  json result = json::parse(to_reply(search::search(tmp.path(), "match", 1'000'000'000'000, one_folder)).text);
  EXPECT_EQ(result["scanned"], 600);
  EXPECT_EQ(result["truncated"], true);
  ASSERT_EQ(result["hits"].size(), 256u);
  for (const auto& hit : result["hits"]) {
    std::string name = hit["name"];
    EXPECT_EQ(hit["size"], std::stoi(name.substr(5)) % 7) << name;  // each hit that comes back is whole
  }
}

TEST(Search, AFolderDeeperThanAPathMayBeIsNeverSkippedInSilence) {
  TempDir tmp;
  // 40 levels of 120-byte names: about 4,900 bytes of path below the root.
  const std::string name(120, 'd');
  quarn::testing::make_chain(tmp / "deep", 40, name, /*beside=*/false);
  write_file(tmp / "deep/near-bottom.txt", "x");
  auto result = search::search(tmp / "deep", "bottom", 50);
  // The near file is found; the one past the path limit cannot be, and the
  // reply says the walk did not reach everything.
  ASSERT_EQ(result.hits.size(), 1u);
  EXPECT_EQ(result.hits[0].name, "near-bottom.txt");
  EXPECT_TRUE(result.truncated);
  // A tree within the limit is walked whole, and says so.
  quarn::testing::make_chain(tmp / "shallow", 10, name, false);
  auto whole = search::search(tmp / "shallow", "bottom", 50);
  ASSERT_EQ(whole.hits.size(), 1u);
  EXPECT_FALSE(whole.truncated);
}

TEST(Search, ARootThatCannotBeReadGivesNothing) {
  TempDir tmp;
  write_file(tmp / "file", "x");
  for (const std::string& root : {tmp / "missing", tmp / "file", std::string()}) {
    SCOPED_TRACE(root);
    json result = run(root, "", 60);
    EXPECT_TRUE(result["hits"].empty());
    EXPECT_EQ(result["scanned"], 0);
    EXPECT_EQ(result["truncated"], false);
  }
}

TEST(Search, TheCommandTableRunsTheSearch) {
  TempDir tmp;
  write_file(tmp / "found.txt", "x");
  const Command* command = find_command(command_table(), "search");
  ASSERT_NE(command, nullptr);
  Reply reply = command->run(json{{"root", tmp.path()}, {"query", "FOUND"}, {"limit", 5}});
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(names(json::parse(reply.text)), (std::vector<std::string>{"found.txt"}));
}

}  // namespace
}  // namespace quarn
