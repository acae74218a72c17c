// project_info on real repositories made with the git program: the record's
// text, each working-copy state the page shows, folders inside a repository,
// request order and repeats, a system without git, and repositories that
// would keep git waiting for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/reply.h"
#include "core/commands/table.h"
#include "core/platform/process.h"
#include "core/projects/git_probe.h"
#include "tests/support/fixtures.h"
#include "tests/support/git_repos.h"

namespace quarn {
namespace {

using nlohmann::json;
using quarn::testing::make_dirs;
using quarn::testing::read_file;
using quarn::testing::running_as_root;
using quarn::testing::TempDir;
using quarn::testing::write_file;
using namespace quarn::testing::git_repos;

// Runs project_info on `paths`, turns the result into a Reply and parses its text as JSON. A
// failed reply is recorded as a test failure that shows the reply text. Parsing is still attempted
// after a failure, so an error text that is not JSON makes json::parse throw.
json probe(const std::vector<std::string>& paths) {
  Reply reply = to_reply(projects::project_info(paths));
  EXPECT_TRUE(reply.ok) << reply.text;
  return json::parse(reply.text);
}

// Builds the record one element of the probe's array should equal. Objects in nlohmann::json keep
// their keys sorted, so the key order written here plays no part in equality. Only the literal
// text comparison in WritesTheRecordWithItsKeysInOrder checks order. A missing `kind` becomes JSON
// null, and nullptr gives null for `branch`, `last_commit` and `remote`. `git_unknown` and
// `behind` come last with defaults, so most cases can leave them out.
json record(const std::string& path, std::optional<std::string> kind, bool git, json branch, int dirty,
            json last_commit, json remote, int ahead, bool git_unknown = false, int behind = 0) {
  return json{{"path", path},     {"kind", kind ? json(*kind) : json(nullptr)},
              {"git", git},       {"branch", branch},
              {"dirty", dirty},   {"last_commit", last_commit},
              {"remote", remote}, {"ahead", ahead},
              {"behind", behind}, {"git_unknown", git_unknown}};
}

// Adds the repository `sub` to the repository `dir` as the submodule `name`
// and commits it.
void add_submodule(const std::string& dir, const std::string& sub, const std::string& name, long time) {
  // Git refuses to clone a submodule over the local file transport by default. The -c setting
  // allows it for this one command only and does not write it into any config.
  git(dir, {"-c", "protocol.file.allow=always", "submodule", "-q", "add", sub, name});
  // The commit time given here becomes the newest commit. Cases built on with_submodule therefore
  // expect kFirst + 1 as last_commit.
  git(dir, {"commit", "-q", "-m", name}, time);
}

// A repository `dir` with the repository `sub` (made first) as its
// submodule "lib".
std::string with_submodule(const std::string& dir, const std::string& sub) {
  repo(dir);
  // Adding the submodule at kFirst + 1 is newer than repo's first commit, so every plain submodule
  // case expects last_commit kFirst + 1.0.
  add_submodule(dir, sub, "lib", kFirst + 1);
  return dir;
}

// A repository `dir` whose submodule "mid" has the submodule "lib", made
// from `inner`, all checked out.
std::string with_nested_submodules(const std::string& dir, const std::string& inner) {
  // The middle repository sits beside `dir`, in `dir`'s parent folder. It gets `inner` as its own
  // submodule lib and commits it before it is itself added.
  std::string middle = with_submodule(dir + "/../middle", inner);
  repo(dir);
  // Added as mid at kFirst + 2, which the two-levels-down case expects as last_commit.
  add_submodule(dir, middle, "mid", kFirst + 2);
  // submodule add checks out only mid. The recursive update also clones mid/lib, which the nested
  // cases then write into.
  git(dir, {"-c", "protocol.file.allow=always", "submodule", "-q", "update", "--init", "--recursive"});
  return dir;
}

// The folder a submodule's git keeps `what` in (its hooks, its info).
std::string git_path(const std::string& dir, const std::string& what) {
  // The answer can be absolute, or relative to the folder git ran in, depending on where the
  // submodule's git folder lives.
  std::string path = git(dir, {"rev-parse", "--git-path", what});
  // Drops the newline git prints after the path.
  path.resize(path.find('\n'));
  // A relative answer is joined to `dir`, the folder git ran in.
  return path[0] == '/' ? path : dir + "/" + path;
}

// The user's and the system's git configuration stay out of every probe.
class GitProbe : public ::testing::Test {
 protected:
  // Pointing GIT_CONFIG_GLOBAL at /dev/null gives an empty global config, and GIT_CONFIG_NOSYSTEM
  // skips the system file. Both hold for the setup commands as well as for the probe. Members are
  // initialised in declaration order, so the environment is set before tmp_ exists and before any
  // test body runs.
  ScopedEnv no_global_{"GIT_CONFIG_GLOBAL", "/dev/null"};
  ScopedEnv no_system_{"GIT_CONFIG_NOSYSTEM", "1"};
  // Scratch root for every repository a test makes. The `/` operator forms paths under it, and
  // path() gives the root itself.
  TempDir tmp_;
};

// The only test that compares the reply text byte for byte. It fixes the key order path, kind,
// git, branch, dirty, last_commit, remote, ahead, behind, git_unknown. It also fixes last_commit's
// form as a floating number.
TEST_F(GitProbe, WritesTheRecordWithItsKeysInOrder) {
  // The marker file passed to repo decides kind: Cargo.toml gives Rust. A repository with no
  // marker reports Git, as the state table shows.
  std::string dir = repo(tmp_ / "app", "Cargo.toml");
  std::string origin = bare(tmp_ / "origin.git");
  git(dir, {"remote", "add", "origin", origin});
  // push -u makes origin/trunk the upstream of trunk, so ahead and behind are counted, and both
  // are 0 right after the push.
  git(dir, {"push", "-q", "-u", "origin", "trunk"});
  Reply reply = to_reply(projects::project_info({dir}));
  ASSERT_TRUE(reply.ok);
  // remote is the origin URL exactly as configured, here a plain local path, escaped only as JSON
  // needs.
  EXPECT_EQ(reply.text, "[{\"path\":\"" + dir + "\",\"kind\":\"Rust\",\"git\":true,\"branch\":\"trunk\",\"dirty\":0," +
                            "\"last_commit\":1700000000.0,\"remote\":\"" + origin +
                            "\",\"ahead\":0,\"behind\":0,\"git_unknown\":false}]");
}

// A case's label as a test name: letters and digits, the rest "_".
std::string case_name(const char* label) {
  std::string name;
  // Characters that are not letters or digits become '_'; for example "a path that does not exist"
  // becomes a_path_that_does_not_exist. The cast to unsigned char keeps isalnum defined for bytes
  // above 127. Test names must stay distinct after this mapping.
  for (const char* c = label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// A repository under `root` whose branch trunk is pushed to a bare origin and tracks it.
struct Tracked {
  // `dir` is the working copy and `origin` the bare repository it pushes to.
  std::string dir, origin;
};
Tracked tracked_repo(const std::string& root) {
  // The working copy is made before the bare origin, and both live under `root`.
  Tracked made{repo(root + "/r"), bare(root + "/origin.git")};
  git(made.dir, {"remote", "add", "origin", made.origin});
  // After this push origin/trunk equals trunk, so ahead and behind start at 0. Each later commit
  // in `dir` adds one to ahead.
  git(made.dir, {"push", "-q", "-u", "origin", "trunk"});
  return made;
}

// One row of the state table. `label` becomes the test name. `make` builds the folder and returns
// the expected record, whose path is also the folder that is probed.
struct StateCase {
  const char* label;
  // Makes the folder to probe under `root` and says what its record holds.
  std::function<json(const std::string& root)> make;
};

// Parameterised over StateCase, with GitProbe's config isolation and scratch folder.
class GitProbeStates : public GitProbe, public ::testing::WithParamInterface<StateCase> {};

TEST_P(GitProbeStates, ReportsTheWorkingCopyAsGitSeesIt) {
  // The expected record carries the path, so each case alone decides which folder is probed.
  json expected = GetParam().make(tmp_.path());
  json got = probe({expected["path"].get<std::string>()});
  ASSERT_EQ(got.size(), 1u);
  // The whole record is compared, so behind and git_unknown must match as well as the visible
  // fields.
  EXPECT_EQ(got[0], expected);
}

// Each case builds its folder under tmp_ and returns the record it expects. Tests are named by
// case_name of the label.
INSTANTIATE_TEST_SUITE_P(
    Table, GitProbeStates,
    ::testing::Values(StateCase{"three modified and one untracked",
                                [](const std::string& root) {
                                  std::string dir = repo(root + "/r");
                                  // repo's first commit, which holds a.txt, is at kFirst. These
                                  // two commits make the newest one kFirst + 2.
                                  commit(dir, "b.txt", kFirst + 1);
                                  commit(dir, "c.txt", kFirst + 2);
                                  for (const char* f : {"a.txt", "b.txt", "c.txt"})
                                    write_file(dir + "/" + f, "changed\n");
                                  // Three modified tracked files plus new.txt give four status
                                  // lines, so dirty is 4.
                                  write_file(dir + "/new.txt", "new\n");
                                  return record(dir, "Git", true, "trunk", 4, kFirst + 2.0, nullptr, 0);
                                }},
                      StateCase{"detached head is no branch; the time is that of HEAD",
                                [](const std::string& root) {
                                  std::string dir = repo(root + "/r");
                                  commit(dir, "b.txt", kFirst + 50);
                                  // HEAD~1 is repo's first commit. last_commit is therefore
                                  // kFirst, not trunk's kFirst + 50, and branch is null because
                                  // HEAD names no branch.
                                  git(dir, {"checkout", "-q", "--detach", "HEAD~1"});
                                  return record(dir, "Git", true, nullptr, 0, kFirst + 0.0, nullptr, 0);
                                }},
                      StateCase{"no commit yet: the unborn branch, untracked paths counted",
                                [](const std::string& root) {
                                  std::string dir = root + "/r";
                                  make_dirs(dir);
                                  // Initialised by hand rather than with repo, so no commit
                                  // exists. The branch is the unborn one HEAD points to, trunk as
                                  // in every repository here.
                                  git(dir, {"init", "-q"});
                                  write_file(dir + "/package.json", "{}");
                                  write_file(dir + "/notes.txt", "x");
                                  // package.json gives kind Node. It and notes.txt are two
                                  // untracked paths, hence dirty 2, and with no commit last_commit
                                  // is null.
                                  return record(dir, "Node", true, "trunk", 2, nullptr, nullptr, 0);
                                }},
                      StateCase{"two commits not pushed to origin",
                                [](const std::string& root) {
                                  auto [dir, origin] = tracked_repo(root);
                                  commit(dir, "b.txt", kFirst + 1);
                                  commit(dir, "c.txt", kFirst + 2);
                                  // Two commits past the pushed tip give ahead 2, behind 0 and
                                  // last_commit kFirst + 2.
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 2.0, origin, 2);
                                }},
                      StateCase{"two upstream commits fetched but not merged are behind",
                                [](const std::string& root) {
                                  auto [dir, origin] = tracked_repo(root);
                                  std::string other = root + "/other";
                                  // A second clone of origin pushes two commits that `dir` does
                                  // not have.
                                  git(root, {"clone", "-q", origin, other});
                                  commit(other, "b.txt", kFirst + 1);
                                  commit(other, "c.txt", kFirst + 2);
                                  git(other, {"push", "-q", "origin", "trunk"});
                                  // fetch moves origin/trunk but not trunk. So behind is 2 and
                                  // ahead is 0, while last_commit stays HEAD's own time, kFirst.
                                  git(dir, {"fetch", "-q"});
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 0.0, origin, 0, false, 2);
                                }},
                      StateCase{"diverged: one commit each way",
                                [](const std::string& root) {
                                  auto [dir, origin] = tracked_repo(root);
                                  std::string other = root + "/other";
                                  git(root, {"clone", "-q", origin, other});
                                  commit(other, "b.txt", kFirst + 1);
                                  git(other, {"push", "-q", "origin", "trunk"});
                                  // `other` pushed b.txt and `dir` commits c.txt locally. After
                                  // the fetch each side has one commit the other lacks: ahead 1,
                                  // behind 1. last_commit is kFirst + 2, taken from HEAD.
                                  commit(dir, "c.txt", kFirst + 2);
                                  git(dir, {"fetch", "-q"});
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 2.0, origin, 1, false, 1);
                                }},
                      StateCase{"counted though the repository turns status's counts off",
                                [](const std::string& root) {
                                  auto [dir, origin] = tracked_repo(root);
                                  // status.aheadBehind false makes git status skip its counts. The
                                  // expected ahead of 1 shows that the probe's count does not
                                  // depend on this setting.
                                  git(dir, {"config", "status.aheadBehind", "false"});
                                  commit(dir, "b.txt", kFirst + 1);
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 1.0, origin, 1);
                                }},
                      StateCase{"an upstream branch that has gone counts nothing",
                                [](const std::string& root) {
                                  auto [dir, origin] = tracked_repo(root);
                                  commit(dir, "b.txt", kFirst + 1);
                                  // Deleting the remote-tracking ref leaves trunk configured to
                                  // track a branch that is gone. ahead stays 0 rather than
                                  // failing, and remote still shows origin's URL.
                                  git(dir, {"update-ref", "-d", "refs/remotes/origin/trunk"});
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 1.0, origin, 0);
                                }},
                      StateCase{"a branch named as status names a detached head",
                                [](const std::string& root) {
                                  std::string dir = repo(root + "/r");
                                  // A real branch whose name is the text status prints for a
                                  // detached HEAD. The record must keep it as the branch name, not
                                  // turn it into null.
                                  git(dir, {"checkout", "-q", "-b", "(detached)"});
                                  return record(dir, "Git", true, "(detached)", 0, kFirst + 0.0, nullptr, 0);
                                }},
                      StateCase{"a staged rename is one change, as the first form prints it",
                                [](const std::string& root) {
                                  std::string dir = repo(root + "/r");
                                  commit(dir, "b.txt", kFirst + 1);
                                  // git mv stages the rename of a.txt. Together with the modified
                                  // b.txt that gives two changes: the rename is one line, not a
                                  // deletion plus an addition.
                                  git(dir, {"mv", "a.txt", "renamed.txt"});
                                  write_file(dir + "/b.txt", "changed\n");
                                  return record(dir, "Git", true, "trunk", 2, kFirst + 1.0, nullptr, 0);
                                }},
                      StateCase{"a remote by another name is no origin, but still the upstream",
                                [](const std::string& root) {
                                  std::string dir = repo(root + "/r");
                                  git(dir, {"remote", "add", "upstream", bare(root + "/up.git")});
                                  // The upstream is upstream/trunk, so the one later commit counts
                                  // as ahead 1. remote stays null because only a remote named
                                  // origin fills that field.
                                  git(dir, {"push", "-q", "-u", "upstream", "trunk"});
                                  commit(dir, "b.txt", kFirst + 1);
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 1.0, nullptr, 1);
                                }},
                      StateCase{"an origin without upstream counts nothing ahead",
                                [](const std::string& root) {
                                  std::string dir = repo(root + "/r");
                                  // origin is configured but never pushed or fetched, so trunk has
                                  // no upstream. remote is still filled from the configured URL.
                                  git(dir, {"remote", "add", "origin", "https://example.invalid/r.git"});
                                  commit(dir, "b.txt", kFirst + 1);
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 1.0,
                                                "https://example.invalid/r.git", 0);
                                }},
                      StateCase{"a linked worktree, whose .git is a file",
                                [](const std::string& root) {
                                  std::string main = repo(root + "/main");
                                  std::string wt = root + "/wt";
                                  // The linked worktree wt gets the new branch side. Its .git is a
                                  // file naming a folder inside main's repository, and its HEAD is
                                  // main's first commit, hence kFirst.
                                  git(main, {"worktree", "add", "-q", "-b", "side", wt});
                                  // extra.txt is the one untracked path in wt, so dirty is 1. The
                                  // untracked files in main do not count here.
                                  write_file(wt + "/extra.txt", "x");
                                  return record(wt, "Git", true, "side", 1, kFirst + 0.0, nullptr, 0);
                                }},
                      StateCase{"a folder inside a repository runs no git",
                                [](const std::string& root) {
                                  std::string outer = repo(root + "/outer");
                                  write_file(outer + "/a.txt", "changed\n");
                                  // sub has no .git of its own. Although outer is dirty, the
                                  // record shows git false and empty values, so the probe does not
                                  // run git in a parent's repository. go.mod still gives kind Go.
                                  write_file(outer + "/sub/go.mod", "module x\n");
                                  return record(outer + "/sub", "Go", false, nullptr, 0, nullptr, nullptr, 0);
                                }},
                      StateCase{"a path that does not exist",
                                [](const std::string& root) {
                                  // No folder at all: kind is null and git false, and the reply is
                                  // still ok.
                                  return record(root + "/missing", std::nullopt, false, nullptr, 0, nullptr, nullptr,
                                                0);
                                }}),
    [](const auto& info) { return case_name(info.param.label); });

// git prints one line for a submodule with changes of its own, and the
// probe counts the lines git prints.
INSTANTIATE_TEST_SUITE_P(
    Submodules, GitProbeStates,
    ::testing::Values(StateCase{"a modified file in a submodule",
                                [](const std::string& root) {
                                  // lib's own modified a.txt shows as one line for lib in the
                                  // parent's status, so dirty is 1.
                                  std::string dir = with_submodule(root + "/r", repo(root + "/sub"));
                                  write_file(dir + "/lib/a.txt", "changed\n");
                                  return record(dir, "Git", true, "trunk", 1, kFirst + 1.0, nullptr, 0);
                                }},
                      StateCase{"an untracked file in a submodule beside one in the repository",
                                [](const std::string& root) {
                                  std::string dir = with_submodule(root + "/r", repo(root + "/sub"));
                                  write_file(dir + "/lib/new.txt", "new\n");
                                  write_file(dir + "/top.txt", "new\n");
                                  // One line for lib, which holds an untracked file, and one for
                                  // top.txt give dirty 2.
                                  return record(dir, "Git", true, "trunk", 2, kFirst + 1.0, nullptr, 0);
                                }},
                      StateCase{"a change two submodules down",
                                [](const std::string& root) {
                                  std::string dir = with_nested_submodules(root + "/r", repo(root + "/inner"));
                                  // The change inside mid/lib shows as a single line for mid.
                                  // last_commit is kFirst + 2, the commit that added mid.
                                  write_file(dir + "/mid/lib/a.txt", "changed\n");
                                  return record(dir, "Git", true, "trunk", 1, kFirst + 2.0, nullptr, 0);
                                }},
                      StateCase{"a clean submodule",
                                [](const std::string& root) {
                                  std::string dir = with_submodule(root + "/r", repo(root + "/sub"));
                                  // Nothing changed in either repository: dirty is 0, and the
                                  // newest commit is the submodule add at kFirst + 1.
                                  return record(dir, "Git", true, "trunk", 0, kFirst + 1.0, nullptr, 0);
                                }}),
    [](const auto& info) { return case_name(info.param.label); });

TEST_F(GitProbe, AnswersInRequestOrderAndRepeatsARepeatedPath) {
  // a is a repository with one untracked file and b a plain folder. a is asked for twice.
  std::string a = repo(tmp_ / "a");
  std::string b = tmp_ / "b";
  make_dirs(b);
  write_file(a + "/untracked", "x");
  // The answer keeps the request's order and length. A repeated path gets a record of its own,
  // equal to the first one.
  json got = probe({a, b, a});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]["path"], a);
  EXPECT_EQ(got[1]["path"], b);
  EXPECT_EQ(got[1]["git"], false);
  EXPECT_EQ(got[0]["dirty"], 1);
  EXPECT_EQ(got[0], got[2]);
}

TEST_F(GitProbe, ManyFoldersAtOnceEachGetTheirOwnRecord) {
  // A dozen probes at once, each told apart by its changes.
  std::vector<std::string> paths;
  // Folder i holds i untracked files. Record i must show dirty i, so a record attached to the
  // wrong folder fails the match. With no commits, last_commit is null.
  for (int i = 0; i < 12; ++i) {
    std::string dir = tmp_ / ("r" + std::to_string(i));
    make_dirs(dir);
    git(dir, {"init", "-q"});
    for (int k = 0; k < i; ++k) write_file(dir + "/f" + std::to_string(k), "x");
    paths.push_back(dir);
  }
  json got = probe(paths);
  ASSERT_EQ(got.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(got[i], record(paths[i], "Git", true, "trunk", static_cast<int>(i), nullptr, nullptr, 0));
  }
}

TEST_F(GitProbe, RunsGitForSeveralFoldersAtOnceButNoMoreThanTheCores) {
  // A stand-in git that notes when it starts and ends and takes a moment in
  // between, so runs that may overlap do.
  std::string bin = tmp_ / "bin";
  std::string log = tmp_ / "runs.log";
  make_dirs(bin);
  // Each run appends + on start and - on exit around a 50 ms sleep, then exits with status 1, so
  // every git step of the probe fails. The log path is single-quoted so the shell reads it as one
  // word.
  write_file(bin + "/git", "#!/bin/sh\necho + >>'" + log + "'\nsleep 0.05\necho - >>'" + log + "'\nexit 1\n");
  // Without the execute bit, lookup through PATH would skip the script.
  ASSERT_EQ(chmod((bin + "/git").c_str(), 0755), 0);
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) {
    paths.push_back(tmp_ / ("r" + std::to_string(i)));
    // An empty .git folder, with no config or HEAD, is enough for the probe to try git there.
    make_dirs(paths.back() + "/.git");
  }
  // The bin folder comes first, so each git call reaches the script. /usr/bin and /bin stay on
  // PATH so the script can still find sleep.
  ScopedEnv stand_in("PATH", bin + ":/usr/bin:/bin");
  json got = probe(paths);
  ASSERT_EQ(got.size(), paths.size());

  std::ifstream in(log);
  int running = 0, most = 0, starts = 0;
  // The log is replayed in order: + raises the running count, - lowers it, and `most` keeps the
  // peak. For example, + + - + - - peaks at 2.
  for (std::string line; std::getline(in, line);) {
    running += line == "+" ? 1 : -1;
    starts += line == "+";
    most = std::max(most, running);
  }
  // Status, the index's submodules, the last commit and the remote, and the
  // branch and the counts again as status failed. A .git folder with no
  // config defines no filter driver, so git is not asked for them.
  EXPECT_EQ(starts, 8 * 6);
  // A peak of 1 would mean no two runs ever overlapped.
  EXPECT_GE(most, 2) << "the folders were probed one after another";
  // hardware_concurrency may return 0 when it cannot tell, so the upper bound is never below 2.
  EXPECT_LE(most, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
}

TEST_F(GitProbe, AnEmptyRequestGivesAnEmptyArray) {
  // No paths gives an ok reply whose text is exactly an empty JSON array.
  Reply reply = to_reply(projects::project_info({}));
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.text, "[]");
}

TEST_F(GitProbe, WithoutGitEveryRepositoryReportsTheEmptyValues) {
  // pom.xml gives kind Java. The origin and the untracked file are in place before git disappears
  // from PATH.
  std::string dir = repo(tmp_ / "r", "pom.xml");
  git(dir, {"remote", "add", "origin", bare(tmp_ / "o.git")});
  write_file(dir + "/untracked", "x");
  std::string empty = tmp_ / "empty-bin";
  make_dirs(empty);
  // PATH names only an empty folder, so no git program can be found at all.
  ScopedEnv no_git("PATH", empty);
  // git is still true because .git exists. Branch, dirty, last_commit and even the configured
  // remote come back empty, which shows these fields are all read through git.
  json got = probe({dir});
  ASSERT_EQ(got.size(), 1u);
  // The empty values are no facts about the working copy: the record says so.
  EXPECT_EQ(got[0], record(dir, "Java", true, nullptr, 0, nullptr, nullptr, 0, /*git_unknown=*/true));
}

TEST_F(GitProbe, TheCommandTableRunsTheProbe) {
  std::string dir = repo(tmp_ / "r");
  // Finds project_info by name in the command table; a null result means it is not registered.
  const Command* command = find_command(command_table(), "project_info");
  ASSERT_NE(command, nullptr);
  // The command takes an object whose paths array holds dir. Its reply is the same array that
  // probe returns.
  Reply reply = command->run(json{{"paths", {dir}}});
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(json::parse(reply.text)[0]["branch"], "trunk");
}

// Changes a committed file without changing its size and dates it back, so
// status must read it again to know, which is when filters run.
void touch_back(const std::string& path, bool change_content) {
  std::string content = read_file(path);
  // Only the first byte is flipped, x to y and anything else to x, so the size stays the same.
  // With change_content false the same bytes are written back and only the dates move.
  if (change_content) content[0] = content[0] == 'x' ? 'y' : 'x';
  write_file(path, content);
  // Both the access and modification times are set to a fixed old value. It differs from the time
  // recorded in the index, so the stat data no longer matches.
  timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes(path.c_str(), old), 0);
}

std::string script(const std::string& path, const std::string& command) {
  // A shell script that runs the one command. It returns its own path so config values can name
  // it.
  write_file(path, "#!/bin/sh\n" + command + "\n");
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_EQ(chmod(path.c_str(), 0755), 0);
  return path;
}

// A repository whose HEAD commit carries a signature, so that a log told to
// show signatures runs the configured checker.
std::string signed_repo(const std::string& dir, const std::string& kind = "PGP") {
  make_dirs(dir);
  git(dir, {"init", "-q"});
  // write-tree of the fresh, empty index gives the tree the hand-made commit points to.
  std::string tree = git(dir, {"write-tree"});
  tree.resize(tree.find('\n'));
  // A raw commit object with author, committer and a gpgsig header of the given kind. The
  // signature's continuation lines start with a space, as the commit format needs. The message is
  // "signed".
  std::string commit_text = "tree " + tree +
                            "\nauthor a <a@quarn.invalid> 1700000000 +0000\ncommitter a <a@quarn.invalid> 1700000000 "
                            "+0000\ngpgsig -----BEGIN " +
                            kind + " SIGNATURE-----\n \n AAAA\n -----END " + kind + " SIGNATURE-----\n\nsigned\n";
  // The commit text is written in dir's parent, outside the working tree, so it does not show up
  // as untracked.
  write_file(dir + "/../commit.txt", commit_text);
  // hash-object -w stores the text as a commit object and prints its id. The commit has no parent.
  std::string id = git(dir, {"hash-object", "-t", "commit", "-w", dir + "/../commit.txt"});
  id.resize(id.find('\n'));
  // trunk is pointed at the new commit, making it the commit HEAD resolves to.
  git(dir, {"update-ref", "refs/heads/trunk", id});
  return dir;
}

// A partial clone whose HEAD commit is missing, so that git fetches it
// lazily from its promisor remote "origin" when asked for it.
std::string partial_clone_without_head(const std::string& dir) {
  repo(dir);
  // HEAD's id names its loose object: the first two hex digits are the folder, the rest the file
  // name.
  std::string id = git(dir, {"rev-parse", "HEAD"});
  id.resize(id.find('\n'));
  // The HEAD commit's object is deleted, so any command that reads HEAD's commit needs it from
  // somewhere else.
  EXPECT_EQ(std::remove((dir + "/.git/objects/" + id.substr(0, 2) + "/" + id.substr(2)).c_str()), 0);
  // Extensions are honoured only with repository format version 1. partialClone plus promisor
  // marks origin as a remote that can supply missing objects, so git fetches the commit instead of
  // reporting corruption.
  git(dir, {"config", "core.repositoryformatversion", "1"});
  git(dir, {"config", "extensions.partialClone", "origin"});
  git(dir, {"config", "remote.origin.promisor", "true"});
  return dir;
}

struct HostileCase {
  const char* label;
  // Makes the repository `dir` whose config, hooks or attributes name a
  // program, the shell command `run` that leaves a mark, and readies what
  // would make git reach for it.
  std::function<void(const std::string& dir, const std::string& run)> make;
};

class GitProbeHostile : public GitProbe, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(GitProbeHostile, RunsNoProgramTheRepositoryNames) {
  // The repository and the mark file sit side by side in tmp_.
  std::string dir = tmp_ / "r";
  std::string mark = tmp_ / "ran";
  // run creates the mark file. The single quotes keep its path one word for the shell.
  GetParam().make(dir, "touch '" + mark + "'");
  // If the mark already exists, setup itself ran the command, and the case proves nothing about
  // the probe.
  ASSERT_NE(access(mark.c_str(), F_OK), 0) << "making the repository ran its program already";
  json got = probe({dir});
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "the probe ran a program the repository names";
  ASSERT_EQ(got.size(), 1u);
  // The record must still report a repository: switching the named program off must not make the
  // folder look like no repository at all.
  EXPECT_EQ(got[0]["git"], true);
}

INSTANTIATE_TEST_SUITE_P(Table, GitProbeHostile,
                         ::testing::
                             Values(HostileCase{"fsmonitor hook",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  // core.fsmonitor is run as a command when status
                                                  // asks which files changed. The untracked file gives
                                                  // status something to look for.
                                                  git(dir, {"config", "core.fsmonitor", run + "; false"});
                                                  write_file(dir + "/untracked", "x");
                                                }},
                                    HostileCase{"fsmonitor of a repository owned by another user",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  git(dir, {"config", "core.fsmonitor", run + "; false"});
                                                  // Only root can change the owner. For any other user
                                                  // the repository stays their own, and this case
                                                  // behaves like the plain fsmonitor one.
                                                  if (running_as_root()) {
                                                    std::string chown = "chown -R 65534:65534 '" + dir + "'";
                                                    ASSERT_EQ(std::system(chown.c_str()), 0);
                                                  }
                                                }},
                                    HostileCase{"fsmonitor in a file that includeIf pulls in",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  write_file(dir + "/../more.cfg",
                                                             "[core]\n\tfsmonitor = \"" + run + "; false\"\n");
                                                  // The include applies only when the repository's git
                                                  // folder matches the given path. So fsmonitor comes
                                                  // from a file that the repository's config merely
                                                  // names.
                                                  git(dir, {"config", "includeIf.gitdir:" + dir + "/.git.path",
                                                            dir + "/../more.cfg"});
                                                }},
                                    HostileCase{"clean filter named by .gitattributes",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  write_file(dir + "/.gitattributes", "* filter=evil\n");
                                                  commit(dir, "b.txt", kFirst + 1);
                                                  // filter=evil applies to every path. Its clean
                                                  // command is configured only after the commit, so
                                                  // setup never runs it, and touch_back then makes
                                                  // status clean b.txt again.
                                                  git(dir, {"config", "filter.evil.clean", run + "; cat"});
                                                  touch_back(dir + "/b.txt", true);
                                                }},
                                    HostileCase{"process filter named by info/attributes",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  // info/attributes inside the git folder applies like
                                                  // .gitattributes without being a tracked file. A
                                                  // process filter is a long-running driver, not a
                                                  // per-file command.
                                                  write_file(dir + "/.git/info/attributes", "* filter=evil\n");
                                                  git(dir, {"config", "filter.evil.process", run + "; cat"});
                                                  touch_back(dir + "/a.txt", true);
                                                }},
                                    HostileCase{"clean filter in a config section written by hand in capitals",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  write_file(dir + "/.git/info/attributes", "* filter=evil\n");
                                                  // Written directly into the file so the section
                                                  // keeps its mixed-case spelling. Git ignores case in
                                                  // section names and still reads it as filter.evil.
                                                  std::ofstream(dir + "/.git/config", std::ios::app)
                                                      << "[FilTeR \"evil\"]\n\tclean = \"" << run << "; cat\"\n";
                                                  touch_back(dir + "/a.txt", true);
                                                }},
                                    HostileCase{
                                        "clean filter in the per-worktree config",
                                        [](const std::string& dir, const std::string& run) {
                                          repo(dir);
                                          write_file(dir + "/.git/info/attributes", "* filter=evil\n");
                                          git(dir, {"config", "extensions.worktreeConfig", "true"});
                                          // With extensions.worktreeConfig on, --worktree writes
                                          // to the git folder's config.worktree file rather than
                                          // to config, and git reads both.
                                          git(dir, {"config", "--worktree", "filter.evil.clean", run + "; cat"});
                                          touch_back(dir + "/a.txt", true);
                                        }},
                                    HostileCase{"clean filter in a config reached through a link",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  write_file(dir + "/.git/info/attributes", "* filter=evil\n");
                                                  git(dir, {"config", "filter.evil.clean", run + "; cat"});
                                                  // The config moves outside the git folder, and
                                                  // .git/config becomes a symbolic link to it, which
                                                  // git follows.
                                                  std::filesystem::rename(dir + "/.git/config", dir + "/../linked.cfg");
                                                  std::filesystem::create_symlink(dir + "/../linked.cfg",
                                                                                  dir + "/.git/config");
                                                  touch_back(dir + "/a.txt", true);
                                                }},
                                    HostileCase{"filter with dots and = in its name, defined in an included file",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  // The driver name holds = and a dot, so in the key
                                                  // filter.x=y.z.clean the subsection itself contains
                                                  // a dot. The driver is defined in a file pulled in
                                                  // by include.path.
                                                  write_file(dir + "/.gitattributes", "* filter=x=y.z\n");
                                                  commit(dir, "b.txt", kFirst + 1);
                                                  write_file(dir + "/../more.cfg",
                                                             "[filter \"x=y.z\"]\n\tclean = \"" + run + "; cat\"\n");
                                                  git(dir, {"config", "include.path", dir + "/../more.cfg"});
                                                  touch_back(dir + "/b.txt", true);
                                                }},
                                    HostileCase{"clean filter in a submodule's own config",
                                                [](const std::string& dir, const std::string& run) {
                                                  // The filter attribute is committed in the
                                                  // submodule's own history, so it comes with the
                                                  // checkout at s.
                                                  std::string sub = repo(dir + "/../sub");
                                                  write_file(sub + "/.gitattributes", "* filter=evil\n");
                                                  git(sub, {"add", ".gitattributes"});
                                                  commit(sub, "b.txt", kFirst + 1);
                                                  repo(dir);
                                                  git(dir, {"-c", "protocol.file.allow=always", "submodule", "-q",
                                                            "add", sub, "s"});
                                                  git(dir, {"commit", "-q", "-m", "sub"});
                                                  // The clean command goes into the checked-out
                                                  // submodule's config only, so only git running
                                                  // inside s would use it.
                                                  git(dir + "/s", {"config", "filter.evil.clean", run + "; cat"});
                                                  touch_back(dir + "/s/b.txt", true);
                                                }},
                                    HostileCase{"post-index-change hook",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  // post-index-change runs after git writes the index.
                                                  // touch_back without a content change leaves the
                                                  // file clean but makes status want to refresh the
                                                  // index.
                                                  script(dir + "/.git/hooks/post-index-change", run);
                                                  touch_back(dir + "/a.txt", false);
                                                }},
                                    HostileCase{"hooksPath to a folder of the repository",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  script(dir + "/hooks/post-index-change", run);
                                                  // core.hooksPath moves the hooks into a folder of
                                                  // the working tree, outside .git.
                                                  git(dir, {"config", "core.hooksPath", dir + "/hooks"});
                                                  touch_back(dir + "/a.txt", false);
                                                }},
                                    HostileCase{"gpg.program checking a signed HEAD",
                                                [](const std::string& dir, const std::string& run) {
                                                  signed_repo(dir);
                                                  // log.showSignature makes git log check the
                                                  // signature of each commit it shows, and for PGP
                                                  // that runs gpg.program.
                                                  git(dir, {"config", "log.showSignature", "true"});
                                                  git(dir, {"config", "gpg.program", script(dir + "/../gpg", run)});
                                                }},
                                    HostileCase{"gpg.ssh.program checking a signed HEAD",
                                                [](const std::string& dir, const std::string& run) {
                                                  signed_repo(dir, "SSH");
                                                  git(dir, {"config", "log.showSignature", "true"});
                                                  git(dir, {"config", "gpg.format", "ssh"});
                                                  // For ssh signatures git runs the checker only when
                                                  // an allowed signers file is configured. An empty
                                                  // one is enough.
                                                  write_file(dir + "/../allowed_signers", "");
                                                  git(dir, {"config", "gpg.ssh.allowedSignersFile",
                                                            dir + "/../allowed_signers"});
                                                  git(dir, {"config", "gpg.ssh.program", script(dir + "/../gpg", run)});
                                                }},
                                    HostileCase{"lazy fetch through an ext:: command",
                                                [](const std::string& dir, const std::string& run) {
                                                  partial_clone_without_head(dir);
                                                  // The ext:: transport runs the named command as the
                                                  // remote, and protocol.ext.allow always lets this
                                                  // repository use it. Reading the missing HEAD would
                                                  // then start that command.
                                                  git(dir, {"config", "protocol.ext.allow", "always"});
                                                  git(dir, {"config", "remote.origin.url",
                                                            "ext::" + script(dir + "/../remote", run)});
                                                }},
                                    HostileCase{
                                        "lazy fetch through core.sshCommand",
                                        [](const std::string& dir, const std::string& run) {
                                          partial_clone_without_head(dir);
                                          // An ssh URL makes a lazy fetch start ssh through
                                          // core.sshCommand.
                                          git(dir, {"config", "remote.origin.url", "ssh://quarn.invalid/r.git"});
                                          git(dir, {"config", "core.sshCommand", run + "; false"});
                                        }},
                                    HostileCase{"lazy fetch through a local remote's uploadpack",
                                                [](const std::string& dir, const std::string& run) {
                                                  // A real repository beside dir serves as a local
                                                  // remote. For a local path git starts upload-pack as
                                                  // a program, and remote.origin.uploadpack replaces
                                                  // it with the command.
                                                  std::string origin = repo(dir + "/../origin");
                                                  partial_clone_without_head(dir);
                                                  git(dir, {"config", "remote.origin.url", origin});
                                                  git(dir, {"config", "remote.origin.uploadpack", run + "; false"});
                                                }},
                                    HostileCase{"textconv, external diff and pager",
                                                [](const std::string& dir, const std::string& run) {
                                                  repo(dir);
                                                  // diff=evil gives every path both a textconv and a
                                                  // diff command. diff.external and core.pager cover
                                                  // external diffs and paged output.
                                                  write_file(dir + "/.gitattributes", "* diff=evil\n");
                                                  commit(dir, "b.txt", kFirst + 1);
                                                  // Renaming b.txt and then changing c.txt's content
                                                  // lets rename detection compare contents, which is
                                                  // where textconv would run.
                                                  git(dir, {"mv", "b.txt", "c.txt"});
                                                  git(dir, {"config", "diff.evil.textconv", run + "; cat"});
                                                  git(dir, {"config", "diff.evil.command", run + "; cat"});
                                                  git(dir, {"config", "diff.external", script(dir + "/../diff", run)});
                                                  git(dir, {"config", "core.pager", run + "; cat"});
                                                  touch_back(dir + "/c.txt", true);
                                                }}),
                         [](const auto& info) { return case_name(info.param.label); });

// Counting a submodule's own changes runs git inside it, under the
// submodule's config: what the probe closes must stay closed there too.
INSTANTIATE_TEST_SUITE_P(
    Submodules, GitProbeHostile,
    ::testing::Values(HostileCase{"fsmonitor in a submodule's config",
                                  [](const std::string& dir, const std::string& run) {
                                    with_submodule(dir, repo(dir + "/../sub"));
                                    // fsmonitor is set in lib's own config. The untracked file in
                                    // lib makes the parent's status look inside the submodule.
                                    git(dir + "/lib", {"config", "core.fsmonitor", run + "; false"});
                                    write_file(dir + "/lib/untracked", "x");
                                  }},
                      HostileCase{"process filter of a submodule named by its info/attributes",
                                  [](const std::string& dir, const std::string& run) {
                                    with_submodule(dir, repo(dir + "/../sub"));
                                    // A submodule's .git is a file, so git_path finds lib's info
                                    // folder, which lives under the parent's git folder.
                                    write_file(git_path(dir + "/lib", "info") + "/attributes", "* filter=evil\n");
                                    git(dir + "/lib", {"config", "filter.evil.process", run + "; cat"});
                                    touch_back(dir + "/lib/a.txt", true);
                                  }},
                      HostileCase{"clean filter two submodules down",
                                  [](const std::string& dir, const std::string& run) {
                                    std::string inner = repo(dir + "/../inner");
                                    // The deep filter attribute is committed in inner, the
                                    // innermost repository. Only mid/lib's config defines the
                                    // driver.
                                    write_file(inner + "/.gitattributes", "* filter=deep\n");
                                    git(inner, {"add", ".gitattributes"});
                                    commit(inner, "b.txt", kFirst + 1);
                                    with_nested_submodules(dir, inner);
                                    git(dir + "/mid/lib", {"config", "filter.deep.clean", run + "; cat"});
                                    touch_back(dir + "/mid/lib/b.txt", true);
                                  }},
                      HostileCase{"post-index-change hook of a submodule",
                                  [](const std::string& dir, const std::string& run) {
                                    with_submodule(dir, repo(dir + "/../sub"));
                                    // lib's hooks folder, again found through git_path rather than
                                    // under lib/.git.
                                    script(git_path(dir + "/lib", "hooks") + "/post-index-change", run);
                                    touch_back(dir + "/lib/a.txt", false);
                                  }}),
    [](const auto& info) { return case_name(info.param.label); });

TEST_F(GitProbe, ChangedFilesOfAHostileFilterStillCount) {
  std::string dir = repo(tmp_ / "r");
  write_file(dir + "/.gitattributes", "* filter=evil\n");
  git(dir, {"add", ".gitattributes"});
  commit(dir, "b.txt", kFirst + 1);
  // The filter is required and its clean command fails, so cleaning b.txt through it would make
  // git error out.
  git(dir, {"config", "filter.evil.clean", "false"});
  git(dir, {"config", "filter.evil.required", "true"});
  touch_back(dir + "/b.txt", true);
  json got = probe({dir});
  ASSERT_EQ(got.size(), 1u);
  // With the repository's filter not run, b.txt is compared by its raw content, and the flipped
  // byte makes it one change.
  EXPECT_EQ(got[0]["dirty"], 1);
}

TEST_F(GitProbe, TheUsersOwnFiltersStillRun) {
  // A driver from the user's own configuration (a large-file tool, say) is
  // theirs to trust; only the repository's own are switched off.
  std::string mark = tmp_ / "ran";
  // user.cfg plays the user's global config. It defines the filter mine, whose clean command
  // leaves the mark.
  write_file(tmp_ / "user.cfg", "[filter \"mine\"]\n\tclean = \"touch '" + mark + "'; cat\"\n");
  std::string dir = repo(tmp_ / "r");
  write_file(dir + "/.gitattributes", "* filter=mine\n");
  commit(dir, "b.txt", kFirst + 1);
  // The mark is cleared before the probe, so only the probe's run can leave it.
  std::remove(mark.c_str());
  touch_back(dir + "/b.txt", true);
  // The user config takes effect only now, after setup, overriding the fixture's empty global
  // config for the rest of this test.
  ScopedEnv user_config("GIT_CONFIG_GLOBAL", tmp_ / "user.cfg");
  json got = probe({dir});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(access(mark.c_str(), F_OK), 0) << "the user's own filter did not run";
}

#ifdef __linux__
TEST_F(GitProbe, NeverTakesTheIndexLock) {
  // A file whose date moved makes status refresh the index; a probe must
  // not write it, or the user's own git finds .git/index.lock taken.
  std::string dir = repo(tmp_ / "r");
  // Only the dates of a.txt move, so its content still matches and dirty stays 0.
  touch_back(dir + "/a.txt", false);
  // IN_NONBLOCK makes read return -1 once no events remain, which ends the loop below.
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Git writes the index by creating index.lock and renaming it to index. The create and moved-to
  // events catch both steps inside .git.
  ASSERT_GE(inotify_add_watch(watch, (dir + "/.git").c_str(), IN_CREATE | IN_MOVED_TO), 0);
  json got = probe({dir});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["dirty"], 0);
  std::vector<std::string> created;
  alignas(inotify_event) char buf[8192];
  // Events have variable length: each header is followed by len bytes of name. The walk steps by
  // header size plus len.
  for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;) {
    for (char* p = buf; p < buf + n;) {
      auto* event = reinterpret_cast<inotify_event*>(p);
      // An event with len 0 carries no name and is skipped.
      if (event->len) created.emplace_back(event->name);
      p += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(std::count(created.begin(), created.end(), "index.lock"), 0);
  EXPECT_EQ(std::count(created.begin(), created.end(), "index"), 0);
}
#endif

// Repositories that would keep git waiting for ever, and some that only look
// as if they could: each FIFO is one nobody writes.
struct StuckCase {
  const char* label;
  // Makes the repository `dir`; `root` is a scratch folder beside it.
  std::function<void(const std::string& dir, const std::string& root)> make;
};

void fifo_at(const std::string& path) {
  // Whatever is at the path is removed first, so mkfifo can replace a file repo made, such as HEAD
  // or config.
  std::remove(path.c_str());
  // ASSERT in this void helper ends only the helper. The calling case goes on.
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

class GitProbeStuck : public GitProbe, public ::testing::WithParamInterface<StuckCase> {};

// Opening a FIFO for writing and closing it again ends the wait of a reader
// that has it open: git then reads an empty file and goes on.
void release_fifos(const std::string& root) {
  // Errors from the directory walk go into ec instead of throwing.
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
    if (!entry.is_fifo(ec)) continue;
    // O_NONBLOCK makes the open fail at once, rather than block the test, when no reader has the
    // FIFO open.
    int fd = open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
  }
}

TEST_P(GitProbeStuck, AnswersAsABrokenRepositoryWithinTheTimeLimit) {
  std::string root = tmp_ / "scratch";
  make_dirs(root);
  std::string dir = tmp_ / "stuck";
  // make builds the repository that is expected to block git. A healthy repository is probed
  // beside it and must still get its full record.
  GetParam().make(dir, root);
  std::string healthy = repo(tmp_ / "healthy");

  // The probe runs on its own thread, so the test can keep time and release the FIFOs.
  auto answer = std::async(std::launch::async, [&] { return probe({dir, healthy}); });
  // Far beyond the probe's limit per git run: this only tells an answer
  // from a wait that never ends. Past it the FIFOs are released so that the
  // test itself can end.
  bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) release_fifos(tmp_.path());
  json got = answer.get();
  // The check comes after get, so the probe has finished before any failure ends the test and tmp_
  // is removed.
  ASSERT_TRUE(answered) << "project_info did not answer";
  ASSERT_EQ(got.size(), 2u);
  // Not a clean working copy without a remote: one whose state is unknown.
  EXPECT_EQ(got[0], record(dir, "Git", true, nullptr, 0, nullptr, nullptr, 0, /*git_unknown=*/true));
  EXPECT_EQ(got[1], record(healthy, "Git", true, "trunk", 0, kFirst + 0.0, nullptr, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GitProbeStuck,
    ::testing::Values(
        StuckCase{"a config that includes a FIFO",
                  [](const std::string& dir, const std::string& root) {
                    repo(dir);
                    fifo_at(root + "/included");
                    // include.path makes each read of the config open the FIFO.
                    git(dir, {"config", "include.path", root + "/included"});
                  }},
        StuckCase{"HEAD a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    // HEAD as a FIFO blocks anything that resolves HEAD.
                    fifo_at(dir + "/.git/HEAD");
                  }},
        StuckCase{"the config a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    fifo_at(dir + "/.git/config");
                  }},
        StuckCase{"commondir a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    // A plain repository has no commondir file. Making one as a FIFO adds a file
                    // git opens to find the shared git folder.
                    fifo_at(dir + "/.git/commondir");
                  }},
        StuckCase{"the index a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    // Status reads the index first.
                    fifo_at(dir + "/.git/index");
                  }},
        StuckCase{"packed-refs a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    // A packed-refs file is created where repo left none, and ref lookups open it.
                    fifo_at(dir + "/.git/packed-refs");
                  }},
        StuckCase{"info/exclude a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    // Untracked-file checks read info/exclude.
                    fifo_at(dir + "/.git/info/exclude");
                  }},
        StuckCase{".gitignore a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    // Untracked-file checks read each .gitignore in the working tree.
                    fifo_at(dir + "/.gitignore");
                  }},
        StuckCase{".gitattributes a FIFO",
                  [](const std::string& dir, const std::string&) {
                    repo(dir);
                    // A file whose date moved makes status read it, and first
                    // its attributes.
                    touch_back(dir + "/a.txt", false);
                    fifo_at(dir + "/.gitattributes");
                  }},
        StuckCase{"a gitdir file naming a repository whose HEAD is a FIFO",
                  [](const std::string& dir, const std::string& root) {
                    repo(dir);
                    // The git folder moves into root, and .git becomes a file naming it. HEAD in
                    // that moved folder then becomes the FIFO.
                    std::filesystem::rename(dir + "/.git", root + "/real.git");
                    write_file(dir + "/.git", "gitdir: " + root + "/real.git\n");
                    fifo_at(root + "/real.git/HEAD");
                  }},
        StuckCase{"a gitdir file naming a FIFO",
                  [](const std::string& dir, const std::string& root) {
                    make_dirs(dir);
                    fifo_at(root + "/gitdir");
                    // The gitdir line points straight at a FIFO instead of a folder.
                    write_file(dir + "/.git", "gitdir: " + root + "/gitdir\n");
                  }},
        StuckCase{".git a FIFO",
                  [](const std::string& dir, const std::string&) {
                    make_dirs(dir);
                    // .git itself is a FIFO, so reading it as a gitdir file would wait.
                    fifo_at(dir + "/.git");
                  }},
        StuckCase{".git a device",
                  [](const std::string& dir, const std::string&) {
                    make_dirs(dir);
                    // .git is a link to /dev/zero, a device whose reads never reach an end of
                    // file.
                    ASSERT_EQ(symlink("/dev/zero", (dir + "/.git").c_str()), 0);
                  }}),
    [](const auto& info) { return case_name(info.param.label); });

}  // namespace
}  // namespace quarn
