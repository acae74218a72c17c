// git_status and git_sync on real repositories with local bare remotes: the
// letter of each changed entry, folders below the top, hostile names, the
// limit of changes; fetch, behind counts, fast-forward pulls of clean
// repositories only; and repositories whose config, hooks and attributes
// name programs that neither fetch nor pull may run.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/reply.h"
#include "core/projects/git_actions.h"
#include "core/projects/git_answers.h"
#include "core/projects/git_probe.h"
#include "tests/support/fixtures.h"
#include "tests/support/git_repos.h"

namespace quarn {
namespace {

using nlohmann::json;
using quarn::testing::make_dirs;
using quarn::testing::read_file;
using quarn::testing::TempDir;
using quarn::testing::write_file;
using namespace quarn::testing::git_repos;

// The letter the expectations give a folder whose changes fit none of the single-letter cases
// below, as src holding both a modification and an untracked file, or deep holding one
// modification.
const std::string kDot = "\u2022";

// Each test gets its own temporary folder, and git reads neither a global nor a system config for
// as long as the fixture lives, so the settings of whoever runs the suite cannot change a letter
// or an outcome.
class GitActions : public ::testing::Test {
 protected:
  ScopedEnv no_global_{"GIT_CONFIG_GLOBAL", "/dev/null"};
  ScopedEnv no_system_{"GIT_CONFIG_NOSYSTEM", "1"};
  TempDir tmp_;
};

// Folds the entries into name → letter, so the comparisons ignore order; a name listed twice keeps
// only its later letter.
std::map<std::string, std::string> letters(const projects::FolderGitStatus& status) {
  std::map<std::string, std::string> out;
  for (const auto& state : status.entries) out[state.name] = state.letter;
  return out;
}

// --- reading status -z ----------------------------------------------------------

struct ReadCase {
  // Names the instance, after the non-alphanumeric characters are replaced by underscores.
  const char* label;
  // The folder being listed, relative to the top and with its trailing slash, as "src/"; empty for
  // the top itself.
  std::string prefix;
  // Raw `git status -z` output: records split by NUL, where a rename's record is followed by a
  // second field naming its source.
  std::string out;
  std::map<std::string, std::string> expected;
};

class StatusReading : public ::testing::TestWithParam<ReadCase> {};

// read_status also fills `records` through the reference; these cases check only the entries it
// returns.
TEST_P(StatusReading, GivesEachShownEntryItsLetter) {
  size_t records = 0;
  std::map<std::string, std::string> got;
  for (const auto& state : projects::read_status(GetParam().prefix, GetParam().out, records)) {
    got[state.name] = state.letter;
  }
  EXPECT_EQ(got, GetParam().expected);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, StatusReading,
    ::testing::Values(
        ReadCase{"each kind at the top",
                 "",
                 " M m.txt\0A  a.txt\0?? u.txt\0UU c.txt\0R  new.txt\0old.txt\0 D gone.txt\0AM am.txt\0"s,
                 {{"m.txt", "M"},
                  {"a.txt", "A"},
                  {"u.txt", "U"},
                  {"c.txt", "C"},
                  {"new.txt", "R"},
                  {"gone.txt", "D"},
                  {"am.txt", "A"}}},
        ReadCase{"a rename's source is not taken for a record", "", "R  b\0a\0?? c\0"s, {{"b", "R"}, {"c", "U"}}},
        ReadCase{"folders: an untracked one, mixed changes, deletions only, a conflict inside",
                 "",
                 "?? new/\0 M src/a.c\0?? src/b.c\0 D old/x\0D  old/y\0 M mix/a\0AA mix/b\0"s,
                 {{"new", "U"}, {"src", kDot}, {"old", "D"}, {"mix", "C"}}},
        ReadCase{"inside a folder: only its own entries, named from there",
                 "src/",
                 " M src/a.c\0 M src/deep/x.c\0 M top.txt\0?? srcx/y\0"s,
                 {{"a.c", "M"}, {"deep", kDot}}},
        ReadCase{"a name with a newline and bytes that are not UTF-8",
                 "",
                 "?? two\nlines\0 M caf\xe9\0"s,
                 {{"two\nlines", "U"}, {"caf\xef\xbf\xbd", "M"}}},
        ReadCase{"truncated or malformed records are skipped", "", "XY\0 M ok\0R  new"s, {{"ok", "M"}, {"new", "R"}}},
        ReadCase{"nothing changed", "", "", {}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in parameter names, so "nothing
      // changed" becomes "nothing_changed".
      std::string name;
      // The cast keeps bytes above 127 from reaching isalnum as negative values, which it does not
      // accept.
      for (const char* c = info.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// --- git_status on real repositories --------------------------------------------

// One repository holding each state the list shows.
std::string every_state(const std::string& root) {
  // The later test expects a.txt to be tracked before it changes, and this test never commits
  // a.txt itself. The distinct times after kFirst give each commit its own timestamp.
  std::string dir = repo(root + "/r");
  commit(dir, "b.txt", kFirst + 1);
  commit(dir, "src/main.c", kFirst + 2);
  commit(dir, "old/gone.c", kFirst + 3);
  commit(dir, "conflict.txt", kFirst + 4);
  // A conflict first: the same line changed on two branches, merged.
  git(dir, {"checkout", "-q", "-b", "side"});
  write_file(dir + "/conflict.txt", "side\n");
  git(dir, {"commit", "-q", "-am", "side"});
  git(dir, {"checkout", "-q", "trunk"});
  write_file(dir + "/conflict.txt", "trunk\n");
  git(dir, {"commit", "-q", "-am", "trunk"});
  // The merge is run directly so that its nonzero exit can be checked. Name and email come through
  // -c because the fixture's empty global config supplies none.
  platform::RunRequest merge{
      "git", {"-C", dir, "-c", "user.name=Quarn Test", "-c", "user.email=test@quarn.invalid", "merge", "-q", "side"}};
  merge.env = {"GIT_CONFIG_GLOBAL=/dev/null", "GIT_CONFIG_NOSYSTEM=1"};
  merge.capture_stderr = true;
  auto merged = platform::run_program(merge);
  // The program must start and the merge must fail; a clean merge would leave conflict.txt without
  // its C.
  EXPECT_TRUE(merged && merged->exit_code != 0) << "the merge was meant to conflict";
  write_file(dir + "/a.txt", "changed\n");  // modified
  write_file(dir + "/added.txt", "new\n");  // added
  git(dir, {"add", "added.txt"});
  write_file(dir + "/untracked.txt", "new\n");   // untracked
  write_file(dir + "/fresh/x.txt", "new\n");     // an untracked folder
  write_file(dir + "/src/main.c", "changed\n");  // a folder holding a change
  git(dir, {"rm", "-q", "old/gone.c"});          // a folder holding deletions only
  git(dir, {"mv", "b.txt", "renamed.txt"});      // renamed
  return dir;
}

// The folders show how folding works: fresh holds only untracked files, old only deletions, and
// src one modification, so src gets the dot. A rename is listed under its new name only.
TEST_F(GitActions, StatusGivesEachChangedEntryItsLetter) {
  std::string dir = every_state(tmp_.path());
  auto status = projects::git_status(dir);
  EXPECT_TRUE(status.repo);
  // The stream after an EXPECT runs only on failure, and the failure here is exactly when
  // `stopped` holds a value, so the dereference is sound.
  EXPECT_FALSE(status.stopped) << *status.stopped;
  EXPECT_EQ(letters(status), (std::map<std::string, std::string>{{"a.txt", "M"},
                                                                 {"added.txt", "A"},
                                                                 {"untracked.txt", "U"},
                                                                 {"fresh", "U"},
                                                                 {"src", kDot},
                                                                 {"old", "D"},
                                                                 {"renamed.txt", "R"},
                                                                 {"conflict.txt", "C"}}));
}

TEST_F(GitActions, StatusInAFolderBelowTheTopNamesItsOwnEntries) {
  std::string dir = repo(tmp_ / "r");
  commit(dir, "src/lib/a.c", kFirst + 1);
  write_file(dir + "/src/lib/a.c", "changed\n");
  write_file(dir + "/src/new.c", "new\n");
  write_file(dir + "/top.txt", "new\n");
  // Asked from src, top.txt lies outside the folder and is left out, while lib/a.c folds into its
  // folder lib.
  auto status = projects::git_status(dir + "/src");
  EXPECT_TRUE(status.repo);
  EXPECT_EQ(letters(status), (std::map<std::string, std::string>{{"lib", kDot}, {"new.c", "U"}}));
  // A trailing slash on the folder gives the same naming as without one.
  EXPECT_EQ(letters(projects::git_status(dir + "/src/lib/")), (std::map<std::string, std::string>{{"a.c", "M"}}));
}

TEST_F(GitActions, StatusOutsideARepositoryRunsNoGit) {
  make_dirs(tmp_ / "plain");
  // The PATH has no git in it, so any attempt to run git would fail and set `stopped`. Empty
  // entries together with an empty `stopped` show that no git was run.
  ScopedEnv no_git("PATH", tmp_ / "nowhere");  // a git run would fail and say so in `stopped`
  auto status = projects::git_status(tmp_ / "plain");
  EXPECT_FALSE(status.repo);
  EXPECT_TRUE(status.entries.empty());
  EXPECT_FALSE(status.stopped);
}

// The names include a newline, a byte that is not UTF-8 (listed as U+FFFD, bytes EF BF BD), a
// leading dash that could be read as an option, and quotes with a backslash.
TEST_F(GitActions, StatusTakesHostileNamesAsTheListingDoes) {
  std::string dir = repo(tmp_ / "r");
  write_file(dir + "/two\nlines.txt", "x");
  write_file(dir + "/caf\xe9.txt", "x");
  write_file(dir + "/-n", "x");
  write_file(dir + "/\"quoted\" \\ name", "x");
  auto got = letters(projects::git_status(dir));
  EXPECT_EQ(got, (std::map<std::string, std::string>{
                     {"two\nlines.txt", "U"}, {"caf\xef\xbf\xbd.txt", "U"}, {"-n", "U"}, {"\"quoted\" \\ name", "U"}}));
}

// 10,001 untracked files, one past the limit: the entries come back empty instead of partial, and
// `stopped` names the limit.
TEST_F(GitActions, StatusGivesUpPastTenThousandChanges) {
  std::string dir = repo(tmp_ / "r");
  for (int i = 0; i <= 10000; ++i) write_file(dir + "/f" + std::to_string(i), "");
  auto status = projects::git_status(dir);
  EXPECT_TRUE(status.repo);
  EXPECT_TRUE(status.entries.empty());
  ASSERT_TRUE(status.stopped);
  EXPECT_NE(status.stopped->find("10,000"), std::string::npos) << *status.stopped;
}

// Opening a FIFO for reading blocks until a writer appears, so only the time limit can end this
// run.
TEST_F(GitActions, StatusGivesUpPastItsTimeLimit) {
  // A .gitignore that is a FIFO nobody writes keeps git waiting for ever.
  std::string dir = repo(tmp_ / "r");
  write_file(dir + "/a.txt", "changed\n");
  ASSERT_EQ(mkfifo((dir + "/.gitignore").c_str(), 0644), 0);
  auto status = projects::git_status(dir);
  EXPECT_TRUE(status.repo);
  EXPECT_TRUE(status.entries.empty());
  ASSERT_TRUE(status.stopped);
  EXPECT_NE(status.stopped->find("longer than 2 s"), std::string::npos) << *status.stopped;
}

TEST_F(GitActions, StatusRunsNoFilterTheRepositoryNames) {
  std::string dir = repo(tmp_ / "r");
  std::string mark = tmp_ / "ran";
  write_file(dir + "/.gitattributes", "* filter=evil\n");
  commit(dir, "b.txt", kFirst + 1);
  // The filter is configured after the commit, so committing never ran it; only a status that runs
  // the clean filter on the modified b.txt would create the mark.
  git(dir, {"config", "filter.evil.clean", "touch '" + mark + "'; cat"});
  write_file(dir + "/b.txt", "changed\n");
  auto got = letters(projects::git_status(dir));
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "git_status ran the repository's filter";
  EXPECT_EQ(got["b.txt"], "M");
}

// The keys must come out as repo, entries, stopped, and an absent `stopped` must be written as
// null.
TEST_F(GitActions, StatusRecordIsWrittenWithItsKeysInOrder) {
  std::string dir = repo(tmp_ / "r");
  write_file(dir + "/n.txt", "x");
  EXPECT_EQ(to_reply(projects::git_status(dir)).text,
            R"({"repo":true,"entries":[{"name":"n.txt","letter":"U"}],"stopped":null})");
}

// --- fetch and pull --------------------------------------------------------------

// An origin, a clone of it at `dir` tracking trunk, and `commits` new
// upstream commits pushed from another clone (not yet fetched by `dir`).
struct Remote {
  // The bare repository both clones fetch from.
  std::string origin;
  // The second clone, whose pushes put `dir` behind.
  std::string other;
};

// `name` prefixes each folder so that several remotes can share one root. The commits from the
// other clone start at kFirst + 10, so their times never match the seed's.
Remote clone_behind(const std::string& root, const std::string& dir, int commits, const std::string& name = "n") {
  Remote remote{root + "/" + name + "-origin.git", root + "/" + name + "-other"};
  std::string seed = repo(root + "/" + name + "-seed");
  bare(remote.origin);
  git(seed, {"push", "-q", remote.origin, "trunk"});
  git(root, {"clone", "-q", remote.origin, dir});
  git(root, {"clone", "-q", remote.origin, remote.other});
  for (int i = 0; i < commits; ++i) commit(remote.other, "up" + std::to_string(i) + ".txt", kFirst + 10 + i);
  git(remote.other, {"push", "-q", "origin", "trunk"});
  return remote;
}

// rev-parse ends its answer with a newline, which is cut here so that ids compare equal.
std::string head(const std::string& dir, const std::string& ref = "HEAD") {
  std::string id = git(dir, {"rev-parse", ref});
  return id.substr(0, id.find('\n'));
}

TEST_F(GitActions, FetchUpdatesTheBehindCountAndTouchesNoBranch) {
  std::string dir = tmp_ / "r";
  clone_behind(tmp_.path(), dir, 2);
  std::string before = head(dir);
  // The clone's remote-tracking branch still stands where the clone left it, so nothing counts as
  // behind until a fetch.
  EXPECT_EQ(projects::probe_folder(dir).behind, 0u) << "nothing fetched yet";
  auto result = projects::git_sync(dir, false);
  EXPECT_EQ(result.outcome, "fetched") << result.reason.value_or("");
  EXPECT_EQ(projects::probe_folder(dir).behind, 2u);
  EXPECT_EQ(head(dir), before);
}

TEST_F(GitActions, PullFastForwardsOnlyACleanRepositoryThatIsBehind) {
  // Four clones with their own remotes (c, d, v, u): two commits behind, behind with an
  // uncommitted edit, one commit each way, and even.
  std::string clean = tmp_ / "clean", dirty = tmp_ / "dirty", diverged = tmp_ / "diverged", current = tmp_ / "current";
  Remote up = clone_behind(tmp_.path(), clean, 2, "c");
  clone_behind(tmp_.path(), dirty, 1, "d");
  write_file(dirty + "/a.txt", "mine\n");
  clone_behind(tmp_.path(), diverged, 1, "v");
  commit(diverged, "local.txt", kFirst + 50);
  clone_behind(tmp_.path(), current, 0, "u");
  std::string dirty_head = head(dirty), diverged_head = head(diverged);

  auto pulled = projects::git_sync(clean, true);
  EXPECT_EQ(pulled.outcome, "pulled") << pulled.reason.value_or("");
  // After the fast-forward, HEAD equals the origin's trunk, and the files of both upstream commits
  // are present.
  EXPECT_EQ(head(clean), head(up.origin, "trunk"));
  EXPECT_TRUE(read_file(clean + "/up1.txt").starts_with("content of up1.txt"));

  auto left_dirty = projects::git_sync(dirty, true);
  EXPECT_EQ(left_dirty.outcome, "skipped");
  EXPECT_EQ(left_dirty.reason, "uncommitted changes");
  EXPECT_EQ(head(dirty), dirty_head);
  EXPECT_EQ(read_file(dirty + "/a.txt"), "mine\n");
  // The fetch step ran before the skip: the remote-tracking branch moved while HEAD did not.
  EXPECT_EQ(projects::probe_folder(dirty).behind, 1u) << "the fetch still happened";

  auto left_diverged = projects::git_sync(diverged, true);
  EXPECT_EQ(left_diverged.outcome, "skipped");
  EXPECT_EQ(left_diverged.reason, "diverged: 1 local and 1 upstream commits");
  EXPECT_EQ(head(diverged), diverged_head);
  // The skip must not set local work aside as a stash.
  EXPECT_EQ(git(diverged, {"stash", "list"}), "") << "nothing was stashed";

  EXPECT_EQ(projects::git_sync(current, true).outcome, "up to date");
}

TEST_F(GitActions, SyncSaysWhyItCannot) {
  // A repository with no remote at all.
  std::string none = repo(tmp_ / "none");
  EXPECT_EQ(projects::git_sync(none, false).reason, "no remote to fetch from");
  std::string gone = repo(tmp_ / "gone");
  // A remote whose path does not exist: the fetch fails, and the reason names the path.
  git(gone, {"remote", "add", "origin", tmp_ / "missing.git"});
  auto failed = projects::git_sync(gone, false);
  EXPECT_EQ(failed.outcome, "failed");
  ASSERT_TRUE(failed.reason);
  EXPECT_NE(failed.reason->find("missing.git"), std::string::npos) << *failed.reason;
  make_dirs(tmp_ / "plain");
  EXPECT_EQ(projects::git_sync(tmp_ / "plain", true).outcome, "skipped");
  std::string no_upstream = repo(tmp_ / "noup");
  // bare() answers its path, so the remote exists but trunk tracks nothing.
  git(no_upstream, {"remote", "add", "origin", bare(tmp_ / "noup.git")});
  EXPECT_EQ(projects::git_sync(no_upstream, true).reason, "no upstream branch");
  // The reply lists path, outcome and reason, in that order.
  EXPECT_EQ(to_reply(projects::git_sync(none, false)).text,
            R"({"path":")" + none + R"(","outcome":"skipped","reason":"no remote to fetch from"})");
}

// A loopback HTTP server that asks for a password on every request, so that
// git reaches for its credential helper and its password prompt.
class AskingServer {
 public:
  AskingServer() {
    // Every GET is answered 401 with a Basic challenge, so no request ever succeeds without
    // credentials.
    server_.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"quarn\"");
    });
    // Binding to any port on loopback picks a free one, so parallel runs cannot collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // stop must come before join: listen_after_bind returns only once the server is stopped, so
  // joining first would wait for ever.
  ~AskingServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/r.git"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Writes `command` as an executable sh script and answers its path, ready to be named in config.
std::string script(const std::string& path, const std::string& command) {
  write_file(path, "#!/bin/sh\n" + command + "\n");
  EXPECT_EQ(chmod(path.c_str(), 0755), 0);
  return path;
}

struct HostileSync {
  const char* label;
  // Readies the clone `dir` (one upstream commit behind, `up` its remotes)
  // so that fetch or pull would run the shell command `run`.
  std::function<void(const std::string& dir, const Remote& up, const std::string& run, const std::string& url)> make;
};

// Adds the password-asking server to the plain fixture; it is started before each case and stopped
// after it.
class GitSyncHostile : public GitActions, public ::testing::WithParamInterface<HostileSync> {
 protected:
  AskingServer asking_;
};

TEST_P(GitSyncHostile, FetchAndPullRunNoProgramTheRepositoryNames) {
  std::string dir = tmp_ / "r";
  std::string mark = tmp_ / "ran";
  Remote up = clone_behind(tmp_.path(), dir, 1);
  GetParam().make(dir, up, "touch '" + mark + "'", asking_.url());
  // This assert keeps a mark left by the setup itself from being blamed on fetch or pull.
  ASSERT_NE(access(mark.c_str(), F_OK), 0) << "making the repository ran its program already";
  auto fetched = projects::git_sync(dir, false);
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "fetch ran a program the repository names (" << fetched.outcome << ")";
  // The pull follows the fetch on the same clone, so any program that only a merge or a checkout
  // would start is still reached.
  auto pulled = projects::git_sync(dir, true);
  EXPECT_NE(access(mark.c_str(), F_OK), 0) << "pull ran a program the repository names (" << pulled.outcome << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GitSyncHostile,
    ::testing::Values(
        HostileSync{"uploadpack of a local remote",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string&) {
                      // For a local remote, fetch starts upload-pack through this command.
                      git(dir, {"config", "remote.origin.uploadpack", run + "; git-upload-pack"});
                    }},
        HostileSync{"core.sshCommand",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string&) {
                      // With an ssh address git would connect through core.sshCommand; "; false"
                      // makes that connection fail after the mark.
                      git(dir, {"config", "remote.origin.url", "ssh://quarn.invalid/r.git"});
                      git(dir, {"config", "core.sshCommand", run + "; false"});
                    }},
        HostileSync{"credential helper and askpass of a remote that asks for a password",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string& url) {
                      git(dir, {"config", "remote.origin.url", url});
                      // A helper beginning with "!" is run as a shell command; a second helper is
                      // set for the exact address, and askpass covers the password prompt.
                      git(dir, {"config", "credential.helper", "!" + run + "; echo password=x; true"});
                      git(dir, {"config", "credential." + url + ".helper", "!" + run + "; true"});
                      git(dir, {"config", "core.askPass", script(dir + "/../askpass", run + "; echo x")});
                    }},
        HostileSync{"ext:: transport the repository allows",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string&) {
                      // An ext:: address runs its command as the transport once the repository
                      // allows the protocol.
                      git(dir, {"config", "protocol.ext.allow", "always"});
                      git(dir, {"config", "remote.origin.url", "ext::" + script(dir + "/../remote", run)});
                    }},
        HostileSync{"insteadOf turning the remote into ext::",
                    [](const std::string& dir, const Remote& up, const std::string& run, const std::string&) {
                      git(dir, {"config", "protocol.allow", "always"});
                      // Any address starting with the origin's path is rewritten to the ext::
                      // command. The " #" makes the rest of the rewritten address a shell comment.
                      git(dir, {"config", "url.ext::" + script(dir + "/../remote", run) + " #.insteadOf", up.origin});
                    }},
        HostileSync{"reference-transaction and post-merge hooks",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string&) {
                      // reference-transaction runs when refs change during a fetch; post-merge
                      // runs after a pull merges.
                      script(dir + "/.git/hooks/reference-transaction", run);
                      script(dir + "/.git/hooks/post-merge", run);
                    }},
        HostileSync{"hooksPath to a folder of the repository",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string&) {
                      script(dir + "/hooks/reference-transaction", run);
                      script(dir + "/hooks/post-merge", run);
                      // The same hooks, kept in a folder of the working tree and named through
                      // core.hooksPath.
                      git(dir, {"config", "core.hooksPath", dir + "/hooks"});
                    }},
        HostileSync{"smudge filter for files the fast-forward checks out",
                    [](const std::string& dir, const Remote& up, const std::string& run, const std::string&) {
                      // The upstream commit brings both the attribute and smudged.txt, so the
                      // fast-forward must check out a file marked for the filter.
                      write_file(up.other + "/.gitattributes", "* filter=evil\n");
                      git(up.other, {"add", ".gitattributes"});
                      commit(up.other, "smudged.txt", kFirst + 30);
                      git(up.other, {"push", "-q", "origin", "trunk"});
                      git(dir, {"config", "filter.evil.smudge", run + "; cat"});
                      git(dir, {"config", "filter.evil.process", run + "; cat"});
                    }},
        HostileSync{"signature check before merging",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string&) {
                      // With signature checks on, a merge would call gpg.program on the incoming
                      // commits.
                      git(dir, {"config", "merge.verifySignatures", "true"});
                      git(dir, {"config", "gpg.program", script(dir + "/../gpg", run)});
                    }},
        HostileSync{"fsmonitor during the clean check",
                    [](const std::string& dir, const Remote&, const std::string& run, const std::string&) {
                      // fsmonitor is consulted when git scans the working tree, as the check for
                      // uncommitted changes does.
                      git(dir, {"config", "core.fsmonitor", run + "; false"});
                    }}),
    [](const auto& info) {
      std::string name;
      for (const char* c = info.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST_F(GitActions, PullChecksOutFilesWithoutTheRepositorysFilter) {
  std::string dir = tmp_ / "r";
  Remote up = clone_behind(tmp_.path(), dir, 0);
  write_file(up.other + "/.gitattributes", "* filter=evil\n");
  git(up.other, {"add", ".gitattributes"});
  commit(up.other, "smudged.txt", kFirst + 30);
  git(up.other, {"push", "-q", "origin", "trunk"});
  // Had the smudge run, "content" would read "SMUDGED". The file must instead hold the committed
  // text byte for byte.
  git(dir, {"config", "filter.evil.smudge", "sed s/content/SMUDGED/"});
  auto pulled = projects::git_sync(dir, true);
  EXPECT_EQ(pulled.outcome, "pulled") << pulled.reason.value_or("");
  EXPECT_EQ(read_file(dir + "/smudged.txt"), "content of smudged.txt at " + std::to_string(kFirst + 30) + "\n");
}

TEST_F(GitActions, PullLeavesAWorkingTreeElsewhereAlone) {
  std::string dir = tmp_ / "r";
  clone_behind(tmp_.path(), dir, 1);
  make_dirs(tmp_ / "elsewhere");
  // With the working tree set elsewhere, the pull is skipped and HEAD stays where it was.
  git(dir, {"config", "core.worktree", tmp_ / "elsewhere"});
  std::string before = head(dir);
  auto pulled = projects::git_sync(dir, true);
  EXPECT_EQ(pulled.outcome, "skipped") << pulled.reason.value_or("");
  EXPECT_EQ(head(dir), before);
}

}  // namespace
}  // namespace quarn
