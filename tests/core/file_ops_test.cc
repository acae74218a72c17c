// The file operations on real files: copy and move with free target names,
// never into itself and never over anything; moves across file systems that
// keep the source unless the whole copy made it; links, FIFOs, modes and
// times in copied trees; rename, new folder and trash; and the permission
// failures, run as an unprivileged user.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/reply.h"
#include "core/commands/table.h"
#include "core/fs/file_ops.h"
#include "core/fs/free_name.h"
#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "tests/support/fixtures.h"

// Declared here for trash_in_fresh_process, which copies the current environment into the child's.
extern char** environ;

namespace quarn::fs {
namespace {

using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::read_file;
using quarn::testing::run_unprivileged;
using quarn::testing::TempDir;
using quarn::testing::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// --- the trash runs in a fresh process ----------------------------------------
// GLib reads HOME and XDG_DATA_HOME once per process, so only a new process can
// be pointed at a scratch trash (and the user's own trash never sees a test
// file). The trash cases start this test program again with the paths in this
// variable; the new copy trashes them here, before any test runs, prints the
// reply and leaves.
constexpr const char* kTrashPathsVariable = "QUARN_TEST_TRASH_PATHS";

// Runs during static initialisation, before main and so before any test. In a normal run the
// variable is unset and nothing happens; in the child copy it trashes the listed paths, writes the
// reply to standard output and ends the process, and _exit skips static destructors and the test
// runner entirely.
[[maybe_unused]] const bool kIsTrashChild = [] {
  const char* list = std::getenv(kTrashPathsVariable);
  if (!list) return false;
  std::vector<std::string> paths;
  // Splits the list on newlines: "a\nb" gives a and b. An empty value gives no paths at all, which
  // is how the empty-trash case reaches trash_paths with an empty list.
  for (std::string rest = list; !rest.empty();) {
    size_t end = rest.find('\n');
    paths.push_back(rest.substr(0, end));
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
  }
  Reply reply = to_reply(trash_paths(paths));
  std::string out = (reply.ok ? "ok:" : "err:") + reply.text;
  // One write of the whole reply; a short write exits with 2, which the parent reports as a failed
  // child.
  if (write(1, out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(2);
  _exit(0);
}();

// Trashes `paths` in a new copy of this program whose home (and trash) is `home`.
Reply trash_in_fresh_process(const std::vector<std::string>& paths, const std::string& home) {
  std::string joined;
  // Paths are joined with newlines, the separator the child splits on.
  for (const std::string& path : paths) joined += (joined.empty() ? "" : "\n") + path;
  // The environment is built before fork: the child may only exec.
  std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                  std::string(kTrashPathsVariable) + "=" + joined};
  // Copies every other variable but leaves out the parent's HOME and XDG_DATA_HOME, so the new
  // ones are the only ones; rfind at position 0 is a prefix test.
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  // The pointers refer into env's strings, which stay alive until execve has used them.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // argv[0] is only a name; /proc/self/exe below runs this same program whatever it says.
  char program[] = "quarn_core_tests";
  char* argv[] = {program, nullptr};

  int out[2];
  // out[1] becomes the child's standard output; the parent reads out[0].
  if (pipe(out) != 0) return Reply::error("pipe failed");
  pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return Reply::error("fork failed");
  }
  if (child == 0) {
    // After dup2 the child's standard output is the pipe; both original ends are closed so only fd
    // 1 refers to it.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execve("/proc/self/exe", argv, envp.data());
    // Reached only if execve failed; _exit avoids running this process's cleanup in the child.
    _exit(127);
  }
  // The parent closes its write end, or read would never see end of file while this process still
  // held the pipe open.
  close(out[1]);
  std::string text;
  char buf[4096];
  // Reads until end of file, which comes when the child exits.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child that did not exit with 0 (127 on exec failure, 2 on a short write) fails with whatever
  // it printed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Reply::error("trash child failed: " + text);
  // "ok:null" becomes a value reply with text null; "err:..." an error with the text after the
  // prefix.
  if (text.rfind("ok:", 0) == 0) return Reply::value(text.substr(3));
  if (text.rfind("err:", 0) == 0) return Reply::error(text.substr(4));
  return Reply::error("trash child said: " + text);
}

// --- small helpers on real files -----------------------------------------------

std::optional<struct stat> lstat_of(const std::string& path) {
  struct stat st;
  // lstat describes a link itself, not its target; any failure gives nullopt.
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// True for a dangling link too, since lstat does not follow it.
bool exists(const std::string& path) { return lstat_of(path).has_value(); }

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list. Names come in listing order, so every
  // exact-order check in this file is on a folder of one entry.
  if (auto dir = platform::Dir::open(folder)) {
    platform::DirEntry entry;
    while (dir->next(entry)) names.push_back(entry.name);
  }
  return names;
}

std::string link_text(const std::string& path) {
  char buf[4096];
  // readlink adds no terminating NUL; the string is built from the returned length, and a failure
  // gives an empty string.
  ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

void set_mtime(const std::string& path, time_t seconds, long nanoseconds) {
  // Access and modification time get the same value, nanoseconds included.
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  // AT_SYMLINK_NOFOLLOW sets the times of a link itself, which build_rich_tree uses for notes/up.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Hands a tree to the unprivileged user, so permission cases are really theirs
// (without root, the tests run as their own user and the tree is already theirs).
void give_to_nobody(const std::string& path) {
  // Without root, handing files to another user would fail, so the tree is left as it is.
  if (!quarn::testing::running_as_root()) return;
  // lchown changes a link itself, never its target.
  ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0) << path;
  auto st = lstat_of(path);
  // Recurses only into real folders, since lstat_of does not follow links; a link to an ancestor
  // would otherwise loop.
  if (st && S_ISDIR(st->st_mode)) {
    for (const std::string& name : names_in(path)) give_to_nobody(path + "/" + name);
  }
}

Reply copy(const std::vector<std::string>& paths, const std::string& dest) {
  // mv false copies; the wrapper below passes true to move.
  return to_reply(transfer(paths, dest, false));
}
Reply move(const std::vector<std::string>& paths, const std::string& dest) {
  return to_reply(transfer(paths, dest, true));
}

// A reply as one comparable text: "ok 1" or "err Bad path".
std::string said(const Reply& reply) { return (reply.ok ? "ok " : "err ") + reply.text; }

// A file system other than the temporary folder's, for moves that cannot be a
// rename: a tmpfs mounted for the test when we may mount, else /dev/shm when
// it is another file system; unavailable otherwise.
class OtherFileSystem {
 public:
  // The mount point is made inside tmp first. Mounting needs privilege; mode 0777 lets the
  // unprivileged user write in it, and size caps the tmpfs, which the full-disk test sets to 1m.
  explicit OtherFileSystem(const TempDir& tmp, const char* size = "64m") : mount_point_(tmp / "other-fs") {
    make_dirs(mount_point_);
    std::string options = std::string("size=") + size + ",mode=0777";
    if (mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
      path_ = mount_point_;
      return;
    }
    // Without a mount, /dev/shm serves only when its device number differs from tmp's, meaning a
    // separate file system.
    auto shm = lstat_of("/dev/shm");
    auto here = lstat_of(tmp.path());
    if (shm && here && shm->st_dev != here->st_dev) {
      std::string folder = "/dev/shm/quarn-test-XXXXXX";
      // mkdtemp fills in the XXXXXX in place, which the string's writable data allows.
      if (mkdtemp(folder.data())) {
        // 0777 so cases run as the unprivileged user can use it too.
        chmod(folder.c_str(), 0777);
        path_ = folder;
        shm_folder_ = true;
      }
    }
  }
  ~OtherFileSystem() {
    // MNT_DETACH unmounts lazily, so the destructor succeeds even if something still has a file
    // open there.
    if (mounted_) umount2(mount_point_.c_str(), MNT_DETACH);
    // Only a folder this object made in /dev/shm is removed; a mounted tmpfs goes with its
    // unmount.
    if (shm_folder_) platform::remove_tree(path_);
  }
  // path_ is set only by a successful mount or mkdtemp.
  bool available() const { return !path_.empty(); }
  bool is_own_mount() const { return mounted_; }
  const std::string& path() const { return path_; }
  // On an unavailable object path_ is empty, so the join yields a path from the root.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string mount_point_;
  std::string path_;
  bool mounted_ = false;
  bool shm_folder_ = false;
};

// --- the free target name ------------------------------------------------------

struct NumberedCase {
  const char* name;
  std::uint64_t n;
  const char* expected;
};

class NumberedNames : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedNames, PutTheNumberBeforeTheExtension) {
  // numbered_name only builds text; nothing on disk is looked at.
  EXPECT_EQ(numbered_name(GetParam().name, GetParam().n), GetParam().expected);
}

// The number goes before the last dot, so report.tar.gz keeps .gz. A name whose only dot leads it
// has no extension (.config, .gitignore, ..), while ..a splits as . and .a. A trailing dot is an
// empty extension kept after the number, so notes. gives notes (2).; the number takes any width,
// as 10 shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedNames,
    ::testing::Values(NumberedCase{"a.txt", 2, "a (2).txt"}, NumberedCase{"report.tar.gz", 2, "report.tar (2).gz"},
                      NumberedCase{".config", 2, ".config (2)"}, NumberedCase{".gitignore", 3, ".gitignore (3)"},
                      NumberedCase{"notes.", 2, "notes (2)."}, NumberedCase{"Makefile", 10, "Makefile (10)"},
                      NumberedCase{"..", 2, ".. (2)"}, NumberedCase{"..a", 2, ". (2).a"},
                      NumberedCase{"a.b.", 2, "a.b (2)."}));

// The exclusive create used as the step of create_at_free_name; it fails with an exists error when
// anything, even a dangling link, holds the path.
Attempt create_folder(const std::string& path) { return attempt_of(platform::create_dir(path)); }

TEST(FreeName, ADanglingLinkHoldsItsName) {
  TempDir tmp;
  make_symlink(tmp / "victim", tmp / "a.txt");
  // The link at a.txt takes the name, so a (2).txt is made; creating through the link would have
  // made victim.
  auto made = create_at_free_name(tmp.path(), "a.txt", create_folder);
  ASSERT_TRUE(made.ok()) << made.error().message();
  EXPECT_EQ(*made, tmp / "a (2).txt");
  EXPECT_EQ(link_text(tmp / "a.txt"), tmp / "victim");
  EXPECT_FALSE(exists(tmp / "victim"));
}

TEST(FreeName, ANameThatAppearsMeanwhileIsNeverOverwritten) {
  TempDir tmp;
  std::vector<std::string> tried;
  // Something takes each of the first two names just before the exclusive
  // create reaches it, as another program or transfer would.
  auto made = create_at_free_name(tmp.path(), "a.txt", [&](const std::string& path) {
    tried.push_back(path);
    if (tried.size() <= 2) write_file(path, "theirs");
    return create_folder(path);
  });
  ASSERT_TRUE(made.ok()) << made.error().message();
  EXPECT_EQ(*made, tmp / "a (3).txt");
  // Exactly three tries, one per name, in numbered order.
  EXPECT_THAT(tried, ElementsAre(tmp / "a.txt", tmp / "a (2).txt", tmp / "a (3).txt"));
  EXPECT_EQ(read_file(tmp / "a.txt"), "theirs");
  EXPECT_EQ(read_file(tmp / "a (2).txt"), "theirs");
}

TEST(FreeName, AFailedStepStopsTheSearch) {
  TempDir tmp;
  int calls = 0;
  // The parent is missing, which is not an exists error, so the search stops after one try and
  // passes the system's text through.
  auto made = create_at_free_name(tmp / "missing", "a", [&](const std::string& path) {
    ++calls;
    return create_folder(path);
  });
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message(), "No such file or directory (os error 2)");
  EXPECT_EQ(calls, 1);
}

TEST(FreeName, AStepThatFindsEveryNameTakenEndsAtTheLastNumberedForm) {
  // As a folder path cut short by the system would: "dest\u0000" reads as
  // "dest", and each name tried inside it is that existing folder.
  TempDir tmp;
  std::uint64_t calls = 0;
  std::string last;
  // Every try recreates tmp itself, which exists, so each numbered form fails as taken until the
  // last.
  auto made = create_at_free_name(tmp.path(), "a.txt", [&](const std::string& path) {
    ++calls;
    last = path;
    return attempt_of(platform::create_dir(tmp.path()));
  });
  ASSERT_FALSE(made.ok());
  EXPECT_TRUE(platform::is_already_exists(made.error()));
  // The search makes kMostNumberedForms tries in all, the plain name among them, then gives up
  // with the last exists error.
  EXPECT_EQ(calls, kMostNumberedForms);
  EXPECT_EQ(last, tmp / numbered_name("a.txt", kMostNumberedForms));
}

// --- transfer: names, counts and refusals -------------------------------------

TEST(Transfer, CopyingIntoItsOwnFolderTakesTheNextNames) {
  TempDir tmp;
  write_file(tmp / "a.txt", "alpha");
  // The source's own folder is the target, so a.txt is taken: the first copy becomes a (2).txt,
  // the second a (3).txt. The reply counts items transferred.
  EXPECT_EQ(said(copy({tmp / "a.txt"}, tmp.path())), "ok 1");
  EXPECT_EQ(said(copy({tmp / "a.txt"}, tmp.path())), "ok 1");
  EXPECT_THAT(names_in(tmp.path()), UnorderedElementsAre("a.txt", "a (2).txt", "a (3).txt"));
  EXPECT_EQ(read_file(tmp / "a (2).txt"), "alpha");
  EXPECT_EQ(read_file(tmp / "a (3).txt"), "alpha");
}

struct ClashCase {
  const char* name;
  bool folder;
  const char* expected;
};

class ClashingNames : public ::testing::TestWithParam<ClashCase> {};

TEST_P(ClashingNames, GetTheirFreeName) {
  // Each case puts the same name in src and in dest, as a file or a folder, so the copy must land
  // under a numbered name.
  const ClashCase& c = GetParam();
  TempDir tmp;
  std::string source = tmp / (std::string("src/") + c.name);
  std::string taken = tmp / (std::string("dest/") + c.name);
  if (c.folder) {
    write_file(source + "/inside", "mine");
    make_dirs(taken);
  } else {
    write_file(source, "mine");
    write_file(taken, "theirs");
  }
  EXPECT_EQ(said(copy({source}, tmp / "dest")), "ok 1");
  EXPECT_THAT(names_in(tmp / "dest"), UnorderedElementsAre(c.name, c.expected));
  std::string copied = tmp / (std::string("dest/") + c.expected);
  EXPECT_EQ(read_file(c.folder ? copied + "/inside" : copied), "mine");
  if (!c.folder) {
    // The existing file keeps its content: nothing was written over it.
    EXPECT_EQ(read_file(taken), "theirs");
  }
}

// Expected names follow numbered_name's rule.
INSTANTIATE_TEST_SUITE_P(Cases, ClashingNames,
                         ::testing::Values(ClashCase{".config", true, ".config (2)"},
                                           ClashCase{"archive.tar.gz", false, "archive.tar (2).gz"},
                                           ClashCase{"notes.", false, "notes (2)."}));

TEST(Transfer, NeverWritesThroughADanglingLinkAtTheTarget) {
  TempDir tmp;
  write_file(tmp / "src/a.txt", "mine");
  make_dirs(tmp / "dest");
  // dest/a.txt is a link to a file that does not exist; copying through it would create
  // elsewhere.txt.
  make_symlink(tmp / "elsewhere.txt", tmp / "dest/a.txt");
  EXPECT_EQ(said(copy({tmp / "src/a.txt"}, tmp / "dest")), "ok 1");
  EXPECT_FALSE(exists(tmp / "elsewhere.txt"));
  EXPECT_EQ(read_file(tmp / "dest/a (2).txt"), "mine");
}

TEST(Transfer, MovingIntoTheFolderItLivesInIsSkippedUncounted) {
  TempDir tmp;
  write_file(tmp / "dest/a.txt", "a");
  write_file(tmp / "src/b.txt", "b");
  write_file(tmp / "src/c.txt", "c");
  make_symlink(tmp / "dest", tmp / "dest-link");
  // Moving a.txt into the folder it already lives in is skipped and not counted, with or without a
  // trailing slash.
  EXPECT_EQ(said(move({tmp / "dest/a.txt"}, tmp / "dest")), "ok 0");
  EXPECT_EQ(said(move({tmp / "dest/a.txt"}, tmp / "dest/")), "ok 0");
  // The same real folder reached through a link is where it already lives.
  EXPECT_EQ(said(move({tmp / "dest/a.txt"}, tmp / "dest-link")), "ok 0");
  EXPECT_THAT(names_in(tmp / "dest"), ElementsAre("a.txt"));

  // In a list the skipped item does not stop the others, and the count is 2.
  EXPECT_EQ(said(move({tmp / "src/b.txt", tmp / "dest/a.txt", tmp / "src/c.txt"}, tmp / "dest")), "ok 2");
  EXPECT_THAT(names_in(tmp / "dest"), UnorderedElementsAre("a.txt", "b.txt", "c.txt"));
  EXPECT_THAT(names_in(tmp / "src"), ::testing::IsEmpty());
}

struct IntoItselfCase {
  const char* name;
  bool mv;
  const char* dest;  // under the temporary folder; w/proj is the source
};

class IntoItself : public ::testing::TestWithParam<IntoItselfCase> {};

TEST_P(IntoItself, IsRefusedAndNothingChanges) {
  const IntoItselfCase& c = GetParam();
  TempDir tmp;
  write_file(tmp / "w/proj/src/main.cc", "int main() {}");
  make_symlink(tmp / "w/proj", tmp / "w/proj-link");
  make_dirs(tmp / "elsewhere");
  make_symlink(tmp / "w/proj/src", tmp / "elsewhere/deep-link");
  // Each case aims the source w/proj at itself or somewhere under it, directly or through a link;
  // the refusal names only the source's last part.
  EXPECT_EQ(said(to_reply(transfer({tmp / "w/proj"}, tmp / c.dest, c.mv))), "err Can't put proj inside itself");
  // Nothing was made or moved: both entries of w remain and proj still holds only src/main.cc.
  EXPECT_THAT(names_in(tmp / "w"), UnorderedElementsAre("proj", "proj-link"));
  EXPECT_THAT(names_in(tmp / "w/proj"), ElementsAre("src"));
  EXPECT_THAT(names_in(tmp / "w/proj/src"), ElementsAre("main.cc"));
}

// The last two cases reach w/proj/src from a folder outside w, so the check must resolve links
// rather than compare path text.
INSTANTIATE_TEST_SUITE_P(Cases, IntoItself,
                         ::testing::Values(IntoItselfCase{"CopyIntoSubfolder", false, "w/proj/src"},
                                           IntoItselfCase{"MoveIntoSubfolder", true, "w/proj/src"},
                                           IntoItselfCase{"CopyOntoItself", false, "w/proj"},
                                           IntoItselfCase{"MoveOntoItself", true, "w/proj/"},
                                           IntoItselfCase{"CopyThroughLinkToItself", false, "w/proj-link"},
                                           IntoItselfCase{"MoveThroughLinkToSubfolder", true, "w/proj-link/src"},
                                           IntoItselfCase{"CopyThroughLinkElsewhere", false, "elsewhere/deep-link"},
                                           IntoItselfCase{"MoveThroughLinkElsewhere", true, "elsewhere/deep-link"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedSourceCase {
  const char* name;
  std::vector<std::string> paths;
  bool mv;
  const char* reply;
};

class Sources : public ::testing::TestWithParam<RefusedSourceCase> {};

TEST_P(Sources, AnswerBeforeAnythingIsCopied) {
  TempDir tmp;
  make_dirs(tmp / "dest");
  // dest stays empty in every case, so no refusal came after a partial copy.
  EXPECT_EQ(said(to_reply(transfer(GetParam().paths, tmp / "dest", GetParam().mv))), GetParam().reply);
  EXPECT_THAT(names_in(tmp / "dest"), ::testing::IsEmpty());
}

// The root, a path ending in .. and an empty path are refused as Bad path; no paths at all is a
// success with count 0; a missing source gives the system's text, for copy and move alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sources,
    ::testing::Values(
        RefusedSourceCase{"CopyRoot", {"/"}, false, "err Bad path"},
        RefusedSourceCase{"MoveRoot", {"/"}, true, "err Bad path"},
        RefusedSourceCase{"ParentEnd", {"/tmp/.."}, false, "err Bad path"},
        RefusedSourceCase{"EmptyText", {""}, false, "err Bad path"},
        RefusedSourceCase{"NoPathsCopy", {}, false, "ok 0"}, RefusedSourceCase{"NoPathsMove", {}, true, "ok 0"},
        RefusedSourceCase{"MissingCopy", {"/nonexistent-quarn/x"}, false, "err No such file or directory (os error 2)"},
        RefusedSourceCase{"MissingMove", {"/nonexistent-quarn/x"}, true, "err No such file or directory (os error 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Transfer, AMissingOrWrongDestinationGetsTheSystemsText) {
  TempDir tmp;
  write_file(tmp / "a.txt", "a");
  write_file(tmp / "b.txt", "b");
  // Destination errors come from the system: missing gives error 2, a file gives error 20, and an
  // empty destination also error 2.
  EXPECT_EQ(said(copy({tmp / "a.txt"}, tmp / "missing")), "err No such file or directory (os error 2)");
  EXPECT_EQ(said(copy({tmp / "a.txt"}, tmp / "b.txt")), "err Not a directory (os error 20)");
  EXPECT_EQ(said(move({tmp / "a.txt"}, tmp / "missing")), "err No such file or directory (os error 2)");
  EXPECT_EQ(said(copy({tmp / "a.txt"}, "")), "err No such file or directory (os error 2)");
  // No copy was made anywhere in tmp.
  EXPECT_THAT(names_in(tmp.path()), UnorderedElementsAre("a.txt", "b.txt"));
}

TEST(Transfer, StopsAtTheFirstFailureKeepingWhatWasDone) {
  TempDir tmp;
  write_file(tmp / "a.txt", "a");
  write_file(tmp / "c.txt", "c");
  make_dirs(tmp / "dest");
  // The sources run in order: a.txt is copied, missing.txt fails, c.txt is never tried, and
  // a.txt's copy stays.
  EXPECT_EQ(said(copy({tmp / "a.txt", tmp / "missing.txt", tmp / "c.txt"}, tmp / "dest")),
            "err No such file or directory (os error 2)");
  EXPECT_THAT(names_in(tmp / "dest"), ElementsAre("a.txt"));
}

// --- what a copied tree holds ----------------------------------------------------

// A tree with what copies tend to lose: an executable bit, exact times, a
// read-only folder, a link to an ancestor (endless if followed) and a FIFO
// (a copy that reads it waits forever).
void build_rich_tree(const std::string& root) {
  // Each time is set after the last change that would touch it: locked's mtime is set after
  // kept.txt is written, since creating kept.txt changes its folder's time.
  write_file(root + "/bin/run.sh", "#!/bin/sh\necho hi\n");
  ASSERT_EQ(chmod((root + "/bin/run.sh").c_str(), 0755), 0);
  write_file(root + "/notes/readme.txt", "read me");
  // up points at its own parent folder, so following it while copying would never end.
  make_symlink("..", root + "/notes/up");
  make_symlink("readme.txt", root + "/notes/same");
  // A FIFO with mode 0640; reading it waits for a writer.
  ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0640), 0);
  write_file(root + "/locked/kept.txt", "kept");
  set_mtime(root + "/bin/run.sh", 1000000000, 123456789);
  set_mtime(root + "/notes/readme.txt", 1200000000, 5);
  set_mtime(root + "/notes/up", 1300000000, 0);
  set_mtime(root + "/locked", 1100000000, 42);
  // Made read-only last: kept.txt had to be written first, and afterwards an unprivileged user can
  // add nothing to it.
  ASSERT_EQ(chmod((root + "/locked").c_str(), 0555), 0);
}

void expect_rich_tree(const std::string& root) {
  EXPECT_THAT(names_in(root), UnorderedElementsAre("bin", "notes", "pipe", "locked"));
  EXPECT_EQ(read_file(root + "/bin/run.sh"), "#!/bin/sh\necho hi\n");
  auto run = lstat_of(root + "/bin/run.sh");
  ASSERT_TRUE(run);
  // 07777 keeps permission, setuid, setgid and sticky bits and drops the file type.
  EXPECT_EQ(run->st_mode & 07777, 0755u);
  EXPECT_EQ(run->st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(run->st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(lstat_of(root + "/notes/readme.txt")->st_mtim.tv_sec, 1200000000);

  auto up = lstat_of(root + "/notes/up");
  ASSERT_TRUE(up);
  EXPECT_TRUE(S_ISLNK(up->st_mode));
  // The link is copied as a link with its text unchanged, not resolved to a path.
  EXPECT_EQ(link_text(root + "/notes/up"), "..");
  EXPECT_EQ(up->st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(link_text(root + "/notes/same"), "readme.txt");

  auto pipe = lstat_of(root + "/pipe");
  ASSERT_TRUE(pipe);
  EXPECT_TRUE(S_ISFIFO(pipe->st_mode));
  EXPECT_EQ(pipe->st_mode & 07777, 0640u);

  auto locked = lstat_of(root + "/locked");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->st_mode & 07777, 0555u);
  EXPECT_EQ(locked->st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(locked->st_mtim.tv_nsec, 42);
  EXPECT_EQ(read_file(root + "/locked/kept.txt"), "kept");
}

TEST(Transfer, ACopiedTreeKeepsLinksFifosModesAndTimes) {
  TempDir tmp;
  build_rich_tree(tmp / "src/tree");
  make_dirs(tmp / "dest");
  EXPECT_EQ(said(copy({tmp / "src/tree"}, tmp / "dest")), "ok 1");
  expect_rich_tree(tmp / "dest/tree");
  // The source is checked too: copying must not change the modes or times of what it read.
  expect_rich_tree(tmp / "src/tree");
}

TEST(Transfer, AReadOnlyFolderIsFilledBeforeItIsMadeReadOnly) {
  // Only an unprivileged user is stopped by a read-only folder.
  TempDir tmp;
  write_file(tmp / "mine/src/locked/a.txt", "a");
  write_file(tmp / "mine/src/locked/sub/b.txt", "b");
  make_dirs(tmp / "mine/dest");
  // sub becomes 0500 and locked 0555 after their files exist; an unprivileged copy must create
  // everything inside each folder before giving the copies these modes.
  ASSERT_EQ(chmod((tmp / "mine/src/locked/sub").c_str(), 0500), 0);
  ASSERT_EQ(chmod((tmp / "mine/src/locked").c_str(), 0555), 0);
  give_to_nobody(tmp / "mine");
  // run_unprivileged runs the lambda as the unprivileged user and hands back its string.
  std::string reply = run_unprivileged([&] { return said(copy({tmp / "mine/src/locked"}, tmp / "mine/dest")); });
  EXPECT_EQ(reply, "ok 1");
  EXPECT_EQ(read_file(tmp / "mine/dest/locked/sub/b.txt"), "b");
  EXPECT_EQ(read_file(tmp / "mine/dest/locked/a.txt"), "a");
  EXPECT_EQ(lstat_of(tmp / "mine/dest/locked")->st_mode & 07777, 0555u);
  EXPECT_EQ(lstat_of(tmp / "mine/dest/locked/sub")->st_mode & 07777, 0500u);
}

// Folders nested far beyond what a path buffer holds, built and read
// relative to each parent as the code under test must work.
constexpr int kDeepLevels = 60;
// Each level's name is 100 characters, 101 with its slash.
const std::string kDeepName(100, 'd');

void build_deep_tree(const std::string& root) {
  make_dirs(root);
  // At most two descriptors are open at once: the parent while its child is opened.
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < kDeepLevels; ++i) {
    ASSERT_EQ(mkdirat(fd, kDeepName.c_str(), 0755), 0);
    int next = openat(fd, kDeepName.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    // fd now refers to the level just made, and the next name is made inside it.
    fd = next;
  }
  int file = openat(fd, "bottom.txt", O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "deep", 4), 4);
  close(file);
  close(fd);
}

std::string read_deep_file(const std::string& root) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  // Walks down by openat from each level; a missing level stops the walk and gives a marker text
  // instead of the content.
  for (int i = 0; i < kDeepLevels && fd >= 0; ++i) {
    int next = openat(fd, kDeepName.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  if (fd < 0) return "(missing folder)";
  int file = openat(fd, "bottom.txt", O_RDONLY);
  close(fd);
  if (file < 0) return "(missing file)";
  char buf[16];
  ssize_t n = read(file, buf, sizeof buf);
  close(file);
  // A failed read gives an empty string.
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

TEST(Transfer, TreesDeeperThanAnyPathBufferAreCopiedAndRemoved) {
  // 60 levels of 101 characters make 6060, beyond 4096, the longest path Linux accepts, so nothing
  // can reach the bottom by its full path.
  ASSERT_GT(kDeepLevels * (kDeepName.size() + 1), 4096u);
  TempDir tmp;
  build_deep_tree(tmp / "src/deep");
  make_dirs(tmp / "dest");
  EXPECT_EQ(said(copy({tmp / "src/deep"}, tmp / "dest")), "ok 1");
  EXPECT_EQ(read_deep_file(tmp / "dest/deep"), "deep");
  // The fixture's own clean-up goes by full paths; these trees go relatively.
  for (const std::string& root : {tmp / "src/deep", tmp / "dest/deep"}) {
    // platform::remove_tree must remove such a tree too; it does so here before the fixture's
    // clean-up runs.
    platform::Status removed = platform::remove_tree(root);
    EXPECT_TRUE(removed.ok()) << removed.error().message();
    EXPECT_FALSE(exists(root));
  }
}

// A chain far deeper than the open-file limit would allow two descriptors
// per level for: under a limit of 64 the copy failed with "Too many open
// files" after some thirty levels. Copied, then moved across file systems
// (a copy and a removal), then removed.
TEST(Transfer, DepthCostsNoOpenFiles) {
  TempDir tmp;
  OtherFileSystem other(tmp);
  constexpr int kLevels = 300;
  quarn::testing::make_chain(tmp / "src/deep", kLevels, "d", /*beside=*/true);
  make_dirs(tmp / "dest");
  // The limit is set after the tree and the other file system exist, so only the copy and the move
  // run under it; 64 descriptors is far below one per level of 300.
  quarn::testing::ScopedFileLimit limit(64);
  EXPECT_EQ(said(copy({tmp / "src/deep"}, tmp / "dest")), "ok 1");
  EXPECT_EQ(quarn::testing::read_chain_bottom(tmp / "dest/deep", kLevels, "d"), "deep");
  EXPECT_EQ(read_file(tmp / "dest/deep/d/d/leaf/g"), "yy");
  // Without a second file system only the copy is checked.
  if (other.available()) {
    make_dirs(other / "dest");
    // A move to another file system cannot rename, so the whole chain is copied and the source
    // removed, both under the same limit.
    EXPECT_EQ(said(move({tmp / "dest/deep"}, other / "dest")), "ok 1");
    EXPECT_FALSE(exists(tmp / "dest/deep"));
    EXPECT_EQ(quarn::testing::read_chain_bottom(other / "dest/deep", kLevels, "d"), "deep");
  }
  // The fixture's own clean-up goes by full paths; these trees go relatively.
  for (const std::string& root : {tmp / "src/deep", tmp / "dest/deep", other / "dest/deep"}) {
    // Roots moved away or never made are skipped.
    if (!exists(root)) continue;
    platform::Status removed = platform::remove_tree(root);
    EXPECT_TRUE(removed.ok()) << removed.error().message();
    EXPECT_FALSE(exists(root));
  }
}

// A 1 GiB disk image with three small pieces of data copies as those
// pieces: the holes stay holes, on the same file system and across to
// another one. It was copied as 1 GiB of written zeros.
TEST(Transfer, SparseFilesKeepTheirHoles) {
  TempDir tmp;
  OtherFileSystem other(tmp);
  // 1 << 30 bytes is 1073741824, 1 GiB.
  constexpr off_t kSize = off_t{1} << 30;
  // Pieces at offset 0, at 536883257 (half the size plus 12345) and at 1073741820, where the four
  // bytes of tail end exactly at the file's end.
  const std::pair<off_t, std::string> pieces[] = {{0, "head"}, {kSize / 2 + 12345, "middle"}, {kSize - 4, "tail"}};
  make_dirs(tmp / "src");
  // Created with O_EXCL and written only by pwrite at the offsets, so everything between the
  // pieces is a hole.
  int image = open((tmp / "src/disk.img").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
  ASSERT_GE(image, 0);
  for (const auto& [at, text] : pieces) EXPECT_EQ(pwrite(image, text.data(), text.size(), at), ssize_t(text.size()));
  close(image);
  auto check = [&](const std::string& path) {
    SCOPED_TRACE(path);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kSize);
    // st_blocks counts 512-byte units; under 4 MiB allocated means the holes were not filled with
    // written zeros.
    EXPECT_LT(st.st_blocks * 512, 4 << 20);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int copied = open(path.c_str(), O_RDONLY);
    ASSERT_GE(copied, 0);
    for (const auto& [at, text] : pieces) {
      // A byte of hole on each side, where there is one.
      std::string got(text.size() + 2, '?');
      // Reads from one byte before each piece where there is one: head reads 6 bytes from 0 and
      // expects head then two NULs; tail reads from 1073741819 and gets 5 bytes, a NUL then tail,
      // since the file ends there.
      ssize_t n = pread(copied, got.data(), got.size(), at > 0 ? at - 1 : 0);
      got.resize(n > 0 ? size_t(n) : 0);
      const off_t from = at > 0 ? at - 1 : 0;
      std::string expected = (at > 0 ? std::string(1, '\0') : std::string()) + text;
      while (expected.size() < text.size() + 2 && from + off_t(expected.size()) < kSize) expected.push_back('\0');
      EXPECT_EQ(got, expected) << at;
    }
    close(copied);
  };
  make_dirs(tmp / "dest");
  EXPECT_EQ(said(copy({tmp / "src/disk.img"}, tmp / "dest")), "ok 1");
  check(tmp / "dest/disk.img");
  if (other.available()) {
    make_dirs(other / "dest");
    // The copy then moves across and is checked the same way on the other side.
    EXPECT_EQ(said(move({tmp / "dest/disk.img"}, other / "dest")), "ok 1");
    check(other / "dest/disk.img");
  }
}

// --- moves ---------------------------------------------------------------------

TEST(Transfer, AMovedLinkIsTheLinkNeverItsTarget) {
  TempDir tmp;
  write_file(tmp / "real/keep.txt", "keep");
  make_dirs(tmp / "src");
  make_symlink(tmp / "real", tmp / "src/link");
  make_dirs(tmp / "dest");
  // With a trailing slash the system would take the folder the link names.
  EXPECT_EQ(said(move({tmp / "src/link/"}, tmp / "dest")), "ok 1");
  // The link is gone from src and appears in dest with the same target, which still holds its
  // file.
  EXPECT_FALSE(exists(tmp / "src/link"));
  EXPECT_EQ(link_text(tmp / "dest/link"), tmp / "real");
  EXPECT_EQ(read_file(tmp / "real/keep.txt"), "keep");
}

TEST(Transfer, AMoveAcrossFileSystemsCopiesTheWholeTreeThenRemovesTheSource) {
  TempDir tmp;
  OtherFileSystem other(tmp);
  // GTEST_SKIP ends the test here when no second file system exists.
  if (!other.available()) GTEST_SKIP() << "no second file system to move across";
  build_rich_tree(tmp / "src/tree");
  write_file(tmp / "real/keep.txt", "keep");
  make_symlink(tmp / "real", tmp / "src/folder-link");
  make_dirs(other / "dest");
  // A tree already in dest sends the moved tree to tree (2), and theirs.txt must survive
  // untouched.
  write_file(other / "dest/tree/theirs.txt", "theirs");

  // Two items moved: the rich tree by copy and removal, and folder-link as a link rather than the
  // folder it names.
  EXPECT_EQ(said(move({tmp / "src/tree", tmp / "src/folder-link"}, other / "dest")), "ok 2");
  expect_rich_tree(other / "dest/tree (2)");
  EXPECT_EQ(read_file(other / "dest/tree/theirs.txt"), "theirs");
  EXPECT_EQ(link_text(other / "dest/folder-link"), tmp / "real");
  EXPECT_THAT(names_in(tmp / "src"), ::testing::IsEmpty());
  EXPECT_EQ(read_file(tmp / "real/keep.txt"), "keep");
}

struct IncompleteCase {
  const char* name;
  // Makes something inside the source unreadable to the unprivileged user.
  std::function<void(const std::string& source)> spoil;
  const char* copy_reply;  // what a plain copy of the same source answers
};

class IncompleteCopies : public ::testing::TestWithParam<IncompleteCase> {};

TEST_P(IncompleteCopies, NeverCostTheMovedSource) {
  TempDir tmp;
  OtherFileSystem other(tmp);
  if (!other.available()) GTEST_SKIP() << "no second file system to move across";
  // The source lives on the tmpfs, which lists in creation order (or its
  // reverse on older kernels): a file on each side of the spoiled folder
  // means a removal that went ahead would always take one of them.
  std::string source = other / "mine/project";
  write_file(source + "/a1.txt", "a1");
  write_file(source + "/part/b.txt", "b");
  write_file(source + "/a2.txt", "a2");
  // spoil makes part of the source unreadable before the tree is handed to the unprivileged user.
  GetParam().spoil(source);
  give_to_nobody(other / "mine");
  make_dirs(tmp / "moved");
  make_dirs(tmp / "copied");
  give_to_nobody(tmp / "moved");
  give_to_nobody(tmp / "copied");

  // The move runs first; its failure must leave the source whole, so the copy that follows still
  // finds all of it.
  std::string replies = run_unprivileged(
      [&] { return said(move({source}, tmp / "moved")) + "|" + said(copy({source}, tmp / "copied")); });
  // The move refuses with the system's text in both cases, while the copy's reply depends on the
  // case.
  EXPECT_EQ(replies, std::string("err Permission denied (os error 13)|") + GetParam().copy_reply);
  // Everything of the source is still there.
  chmod((source + "/part").c_str(), 0755);
  EXPECT_THAT(names_in(source), UnorderedElementsAre("a1.txt", "part", "a2.txt"));
  EXPECT_EQ(read_file(source + "/a1.txt"), "a1");
  EXPECT_EQ(read_file(source + "/a2.txt"), "a2");
  EXPECT_THAT(names_in(source + "/part"), ElementsAre("b.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncompleteCopies,
    ::testing::Values(
        // The copy fails on the file, like the move.
        IncompleteCase{"AnUnreadableFile",
                       [](const std::string& s) { ASSERT_EQ(chmod((s + "/part/b.txt").c_str(), 0), 0); },
                       "err Permission denied (os error 13)"},
        // Names can be listed but not looked at: a copy leaves them out.
        IncompleteCase{"AFolderWhoseEntriesCannotBeRead",
                       [](const std::string& s) { ASSERT_EQ(chmod((s + "/part").c_str(), 0444), 0); }, "ok 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs root to mount the 1 MiB tmpfs; the 2 MiB files cannot fit in it.
TEST(Transfer, AFullDiskIsAFailureNotAShortFile) {
  if (!quarn::testing::running_as_root()) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir tmp;
  OtherFileSystem small(tmp, "1m");
  if (!small.is_own_mount()) GTEST_SKIP() << "cannot mount a 1 MiB tmpfs here";
  write_file(tmp / "big.bin", std::string(2 * 1024 * 1024, 'x'));
  write_file(tmp / "tree/small.txt", "small");
  write_file(tmp / "tree/big.bin", std::string(2 * 1024 * 1024, 'y'));

  EXPECT_EQ(said(copy({tmp / "big.bin"}, small.path())), "err No space left on device (os error 28)");
  // A failed copy leaves no partial file behind at the target name.
  EXPECT_FALSE(exists(small / "big.bin"));
  // A move across file systems that cannot finish keeps both source files; the target holds no
  // partial big.bin.
  EXPECT_EQ(said(move({tmp / "tree"}, small.path())), "err No space left on device (os error 28)");
  EXPECT_THAT(names_in(tmp / "tree"), UnorderedElementsAre("small.txt", "big.bin"));
  // The source file keeps all 2 MiB.
  EXPECT_EQ(read_file(tmp / "tree/big.bin").size(), 2u * 1024 * 1024);
  EXPECT_FALSE(exists(small / "tree/big.bin"));
}

// --- permission failures, as an unprivileged user ----------------------------

struct PermissionCase {
  const char* name;
  // Prepares `mine` (handed to the unprivileged user afterwards), then runs
  // the command as that user and answers its reply.
  std::function<void(const std::string& mine)> prepare;
  std::function<Reply(const std::string& mine)> run;
};

class PermissionFailures : public ::testing::TestWithParam<PermissionCase> {};

// A listing of the whole tree, to show nothing changed.
std::vector<std::string> tree_of(const std::string& root, const std::string& prefix = "") {
  // Lists names relative to root, each folder before its contents, as "a" then "a/b"; links are
  // not descended into.
  std::vector<std::string> all;
  for (const std::string& name : names_in(root)) {
    all.push_back(prefix + name);
    auto st = lstat_of(root + "/" + name);
    if (st && S_ISDIR(st->st_mode)) {
      for (const std::string& inner : tree_of(root + "/" + name, prefix + name + "/")) all.push_back(inner);
    }
  }
  return all;
}

TEST_P(PermissionFailures, GiveTheSystemsTextAndChangeNothing) {
  TempDir tmp;
  std::string mine = tmp / "mine";
  write_file(mine + "/src/a.txt", "a");
  write_file(mine + "/src/folder/b.txt", "b");
  make_dirs(mine + "/dest");
  GetParam().prepare(mine);
  // give_to_nobody runs after prepare so the changed modes apply to entries the unprivileged user
  // owns.
  give_to_nobody(mine);
  // mine itself must stay enterable, or every case would fail at mine instead of at the prepared
  // entry.
  chmod(mine.c_str(), 0755);
  // Root can still read what the user could not, so the "before" is whole.
  std::vector<std::string> before = tree_of(mine);
  std::string reply = run_unprivileged([&] { return said(GetParam().run(mine)); });
  // Every case expects the same system text, error 13.
  EXPECT_EQ(reply, "err Permission denied (os error 13)");
  EXPECT_THAT(tree_of(mine), UnorderedElementsAreArray(before));
}

void chmod_or_fail(const std::string& path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0) << path; }

// In CopyIntoReadOnlyFolder the first item already fails, so neither a.txt nor folder appears in
// dest. 0200 lets the owner write a.txt but not read it; 0300 lets the owner enter folder but not
// list it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionFailures,
    ::testing::Values(
        PermissionCase{"CopyIntoReadOnlyFolder", [](const std::string& m) { chmod_or_fail(m + "/dest", 0555); },
                       [](const std::string& m) {
                         return copy({m + "/src/a.txt", m + "/src/folder"}, m + "/dest");
                       }},
        PermissionCase{"CopyUnreadableFile", [](const std::string& m) { chmod_or_fail(m + "/src/a.txt", 0200); },
                       [](const std::string& m) { return copy({m + "/src/a.txt"}, m + "/dest"); }},
        PermissionCase{"CopyUnreadableFolder", [](const std::string& m) { chmod_or_fail(m + "/src/folder", 0300); },
                       [](const std::string& m) { return copy({m + "/src/folder"}, m + "/dest"); }},
        PermissionCase{"MoveOutOfReadOnlyFolder", [](const std::string& m) { chmod_or_fail(m + "/src", 0555); },
                       [](const std::string& m) { return move({m + "/src/a.txt"}, m + "/dest"); }},
        PermissionCase{"MoveIntoReadOnlyFolder", [](const std::string& m) { chmod_or_fail(m + "/dest", 0555); },
                       [](const std::string& m) { return move({m + "/src/folder"}, m + "/dest"); }},
        PermissionCase{"RenameInReadOnlyFolder", [](const std::string& m) { chmod_or_fail(m + "/src", 0555); },
                       [](const std::string& m) { return to_reply(rename_path(m + "/src/a.txt", "b.txt")); }},
        PermissionCase{"NewFolderInReadOnlyFolder", [](const std::string& m) { chmod_or_fail(m + "/dest", 0555); },
                       [](const std::string& m) { return to_reply(make_dir(m + "/dest", "new")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- rename_path ---------------------------------------------------------------

class RefusedNames : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedNames, AreRefusedAndNothingChanges) {
  TempDir tmp;
  write_file(tmp / "a.txt", "a");
  make_dirs(tmp / "b");
  EXPECT_EQ(said(to_reply(rename_path(tmp / "a.txt", GetParam()))), "err A name can't contain \\ / : * ? \" < > |");
  EXPECT_THAT(names_in(tmp.path()), UnorderedElementsAre("a.txt", "b"));
  EXPECT_THAT(names_in(tmp / "b"), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedNames,
                         ::testing::Values("c:d", "b/a.txt", "..\\x", "*", "why?", "say \"hi\"", "<a", "a>", "a|b"));

TEST(RenamePath, AnswersTheNewPathAndRenames) {
  TempDir tmp;
  write_file(tmp / "a.txt", "a");
  // The reply is the new full path as a JSON string; non-ASCII text such as é stays as it is.
  EXPECT_EQ(said(to_reply(rename_path(tmp / "a.txt", "é b.txt"))), "ok \"" + tmp / "é b.txt" + "\"");
  EXPECT_THAT(names_in(tmp.path()), ElementsAre("é b.txt"));
  EXPECT_EQ(read_file(tmp / "é b.txt"), "a");
}

TEST(RenamePath, ALinkIsRenamedItselfEvenWithATrailingSlash) {
  TempDir tmp;
  make_dirs(tmp / "real");
  make_symlink("real", tmp / "link");
  // The trailing slash would make the system act on the folder real; the link itself is renamed
  // and keeps its text.
  EXPECT_EQ(said(to_reply(rename_path(tmp / "link/", "renamed"))), "ok \"" + tmp / "renamed" + "\"");
  EXPECT_EQ(link_text(tmp / "renamed"), "real");
  EXPECT_THAT(names_in(tmp.path()), UnorderedElementsAre("real", "renamed"));
}

struct TakenCase {
  const char* name;
  std::function<void(const TempDir&)> take_b;  // puts something at the name "b"
};

class TakenNames : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenNames, AreNeverRenamedOnto) {
  TempDir tmp;
  write_file(tmp / "a", "a");
  GetParam().take_b(tmp);
  std::vector<std::string> before = tree_of(tmp.path());
  // Any entry at b, even an empty folder or a dangling link, makes the rename refuse with its own
  // sentence.
  EXPECT_EQ(said(to_reply(rename_path(tmp / "a", "b"))), "err b already exists");
  EXPECT_THAT(tree_of(tmp.path()), UnorderedElementsAreArray(before));
  EXPECT_EQ(read_file(tmp / "a"), "a");
}

INSTANTIATE_TEST_SUITE_P(Cases, TakenNames,
                         ::testing::Values(TakenCase{"File", [](const TempDir& t) { write_file(t / "b", "b"); }},
                                           TakenCase{"EmptyFolder", [](const TempDir& t) { make_dirs(t / "b"); }},
                                           TakenCase{"DanglingLink",
                                                     [](const TempDir& t) { make_symlink(t / "nowhere", t / "b"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenamePath, TheRenameItselfRefusesANameThatAppearedAfterTheLook) {
  // The command looks first; what appears after that look is refused by the
  // rename, which is this call.
  TempDir tmp;
  write_file(tmp / "a", "a");
  write_file(tmp / "b", "b");
  // rename_no_replace fails with an exists error when the target is there, leaving both files
  // unchanged.
  platform::Status renamed = platform::rename_no_replace(tmp / "a", tmp / "b");
  ASSERT_FALSE(renamed.ok());
  EXPECT_TRUE(platform::is_already_exists(renamed.error())) << renamed.error().message();
  EXPECT_EQ(read_file(tmp / "a"), "a");
  EXPECT_EQ(read_file(tmp / "b"), "b");
}

TEST(RenamePath, WithoutAParentFolderOrSourceItAnswersPlainly) {
  // The root and an empty path have no parent folder; a missing path with a parent reaches the
  // system and gets its text.
  EXPECT_EQ(said(to_reply(rename_path("/", "x"))), "err No parent folder");
  EXPECT_EQ(said(to_reply(rename_path("", "x"))), "err No parent folder");
  TempDir tmp;
  EXPECT_EQ(said(to_reply(rename_path(tmp / "missing", "x"))), "err No such file or directory (os error 2)");
}

// --- make_dir ------------------------------------------------------------------

struct MakeDirCase {
  const char* name;
  const char* folder_name;
  std::function<void(const TempDir&)> before;
  const char* reply;  // "ok" for the new path, else the error
};

class MakeDir : public ::testing::TestWithParam<MakeDirCase> {};

TEST_P(MakeDir, AsksTheSystemAndAnswers) {
  const MakeDirCase& c = GetParam();
  TempDir tmp;
  // before is null in some cases; otherwise it prepares what is at the name.
  if (c.before) c.before(tmp);
  Reply reply = to_reply(make_dir(tmp.path(), c.folder_name));
  // For ok cases the reply must be the new path as a JSON string, and a real folder must exist
  // there.
  if (std::string(c.reply) == "ok") {
    EXPECT_EQ(said(reply), "ok \"" + tmp / c.folder_name + "\"");
    auto made = lstat_of(tmp / c.folder_name);
    ASSERT_TRUE(made);
    EXPECT_TRUE(S_ISDIR(made->st_mode));
  } else {
    EXPECT_EQ(said(reply), c.reply);
  }
}

// A name with a slash makes a nested folder only when its parent exists; any existing entry at the
// name, a dangling link included, gives error 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeDir,
    ::testing::Values(
        MakeDirCase{"New", "new", nullptr, "ok"},
        // The refused characters are rename's rule; here the system decides.
        MakeDirCase{"StarReachesTheSystem", "a*b", nullptr, "ok"},
        MakeDirCase{"NestedInAnExistingFolder", "a/b", [](const TempDir& t) { make_dirs(t / "a"); }, "ok"},
        MakeDirCase{"NestedWithoutItsParent", "a/b", nullptr, "err No such file or directory (os error 2)"},
        MakeDirCase{"ExistingFolder", "x", [](const TempDir& t) { make_dirs(t / "x"); },
                    "err File exists (os error 17)"},
        MakeDirCase{"ExistingFile", "x", [](const TempDir& t) { write_file(t / "x", ""); },
                    "err File exists (os error 17)"},
        MakeDirCase{"DanglingLink", "x", [](const TempDir& t) { make_symlink(t / "nowhere", t / "x"); },
                    "err File exists (os error 17)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeDirPaths, AFullPathAsNameReplacesTheParent) {
  TempDir tmp;
  // An absolute name replaces the parent entirely, so the missing parent is never used.
  EXPECT_EQ(said(to_reply(make_dir("/nonexistent-quarn", tmp / "new"))), "ok \"" + tmp / "new" + "\"");
  EXPECT_TRUE(exists(tmp / "new"));
  // An empty parent with a relative name gives error 2.
  EXPECT_EQ(said(to_reply(make_dir("", "relative"))), "err No such file or directory (os error 2)");
}

// --- trash_paths -------------------------------------------------------------------

TEST(TrashPaths, ATrashedFileCanBeRestoredFromTheHomeTrash) {
  TempDir tmp;
  std::string home = tmp / "home";
  make_dirs(home);
  write_file(tmp / "docs/a.txt", "restore me");
  write_file(tmp / "docs/folder/b.txt", "b");
  // Trashing runs in a child process whose home is home, so the trash is home's; success answers
  // null.
  EXPECT_EQ(said(trash_in_fresh_process({tmp / "docs/a.txt", tmp / "docs/folder"}, home)), "ok null");
  EXPECT_THAT(names_in(tmp / "docs"), ::testing::IsEmpty());

  // The trash sits under XDG_DATA_HOME, set to home/.local/share for the child.
  std::string trash = home + "/.local/share/Trash";
  EXPECT_EQ(read_file(trash + "/files/a.txt"), "restore me");
  EXPECT_EQ(read_file(trash + "/files/folder/b.txt"), "b");
  std::string info = read_file(trash + "/info/a.txt.trashinfo");
  // The info file records the original full path, so a trashed file can be put back.
  EXPECT_THAT(info, HasSubstr("[Trash Info]\nPath=" + tmp / "docs/a.txt" + "\n"));
  EXPECT_THAT(info, HasSubstr("DeletionDate="));
  EXPECT_THAT(read_file(trash + "/info/folder.trashinfo"), HasSubstr("Path=" + tmp / "docs/folder" + "\n"));
}

TEST(TrashPaths, StopsAtTheFirstItemThatCannotBeTrashed) {
  TempDir tmp;
  std::string home = tmp / "home";
  make_dirs(home);
  write_file(tmp / "docs/a.txt", "a");
  write_file(tmp / "docs/c.txt", "c");
  Reply reply = trash_in_fresh_process({tmp / "docs/a.txt", tmp / "docs/missing.txt", tmp / "docs/c.txt"}, home);
  // The error names the path that failed; a.txt was trashed before it and c.txt was never tried.
  EXPECT_EQ(said(reply), "err Error trashing file " + tmp / "docs/missing.txt" + ": No such file or directory");
  EXPECT_THAT(names_in(tmp / "docs"), ElementsAre("c.txt"));
  EXPECT_EQ(read_file(home + "/.local/share/Trash/files/a.txt"), "a");
}

TEST(TrashPaths, NothingToTrashAnswersNull) {
  TempDir tmp;
  // The empty list is passed as an empty variable, which the child turns into no paths.
  EXPECT_EQ(said(trash_in_fresh_process({}, tmp.path())), "ok null");
}

// --- through the command table ---------------------------------------------------

TEST(FileOpsCommands, TheTableRunsTheBodies) {
  TempDir tmp;
  write_file(tmp / "a.txt", "a");
  // Calls a command's run directly, without the dispatcher, so the Reply comes back on this
  // thread.
  auto run = [](const char* name, const nlohmann::json& args) {
    return said(find_command(command_table(), name)->run(args));
  };
  EXPECT_EQ(run("transfer", {{"paths", nlohmann::json::array({tmp / "a.txt"})}, {"dest", tmp.path()}, {"mv", false}}),
            "ok 1");
  // The copy made a (2).txt, which is renamed to b.txt, leaving a.txt, b.txt and c.
  EXPECT_EQ(run("rename_path", {{"path", tmp / "a (2).txt"}, {"newName", "b.txt"}}), "ok \"" + tmp / "b.txt" + "\"");
  EXPECT_EQ(run("make_dir", {{"parent", tmp.path()}, {"name", "c"}}), "ok \"" + tmp / "c" + "\"");
  // A missing path gives the trash's own message with the path.
  EXPECT_EQ(run("trash_paths", {{"paths", nlohmann::json::array({tmp / "missing"})}}),
            "err Error trashing file " + tmp / "missing" + ": No such file or directory");
  EXPECT_THAT(names_in(tmp.path()), UnorderedElementsAre("a.txt", "b.txt", "c"));
}

// A failure the system describes by itself names what failed once it leaves
// the command: "File exists (os error 17)" alone does not say which folder.
TEST(FileOpsCommands, ASystemFailureNamesWhatFailed) {
  TempDir tmp;
  write_file(tmp / "a.txt", "a");
  make_dirs(tmp / "taken");
  auto run = [](const char* name, const nlohmann::json& args) {
    return said(find_command(command_table(), name)->run(args));
  };
  // System errors get the command's subject in front: the folder's name for make_dir, the path for
  // rename_path and preview_text, and the destination for transfer, which says copy or move by mv.
  EXPECT_EQ(run("make_dir", {{"parent", tmp.path()}, {"name", "taken"}}),
            "err Can't create the folder \"taken\": File exists (os error 17)");
  EXPECT_EQ(run("make_dir", {{"parent", tmp / "gone"}, {"name", "x"}}),
            "err Can't create the folder \"x\": No such file or directory (os error 2)");
  EXPECT_EQ(run("rename_path", {{"path", tmp / "missing"}, {"newName", "b"}}),
            "err Can't rename " + tmp / "missing" + ": No such file or directory (os error 2)");
  EXPECT_EQ(run("transfer", {{"paths", nlohmann::json::array({tmp / "a.txt"})}, {"dest", tmp / "gone"}, {"mv", false}}),
            "err Can't copy into " + tmp / "gone" + ": No such file or directory (os error 2)");
  EXPECT_EQ(run("transfer", {{"paths", nlohmann::json::array({tmp / "a.txt"})}, {"dest", tmp / "gone"}, {"mv", true}}),
            "err Can't move into " + tmp / "gone" + ": No such file or directory (os error 2)");
  EXPECT_EQ(run("preview_text", {{"path", tmp / "missing"}}),
            "err Can't read " + tmp / "missing" + ": No such file or directory (os error 2)");
  // Sentences of the commands' own are left as they are.
  EXPECT_EQ(run("rename_path", {{"path", tmp / "a.txt"}, {"newName", "taken"}}), "err taken already exists");
  EXPECT_EQ(
      run("transfer", {{"paths", nlohmann::json::array({tmp / "taken"})}, {"dest", tmp / "taken"}, {"mv", false}}),
      "err Can't put taken inside itself");
}

TEST(Reply, OnlyABareSystemTextGetsItsSubject) {
  // A text of the system's form, ending in (os error N) with N all digits, gets the subject and a
  // colon in front, in any language. A text that already has its own subject, Bad path, codes that
  // are empty or not all digits, a bare code after a space and an empty text come back unchanged.
  EXPECT_EQ(with_subject("Can't x", "File exists (os error 17)"), "Can't x: File exists (os error 17)");
  EXPECT_EQ(with_subject("Can't x", "Accès refusé. (os error 5)"), "Can't x: Accès refusé. (os error 5)");
  EXPECT_EQ(with_subject("Can't x", "Can't open /a: No such file (os error 2)"),
            "Can't open /a: No such file (os error 2)");
  EXPECT_EQ(with_subject("Can't x", "Bad path"), "Bad path");
  EXPECT_EQ(with_subject("Can't x", "odd (os error )"), "odd (os error )");
  EXPECT_EQ(with_subject("Can't x", "odd (os error 1a)"), "odd (os error 1a)");
  EXPECT_EQ(with_subject("Can't x", " (os error 2)"), " (os error 2)");
  EXPECT_EQ(with_subject("Can't x", ""), "");
}

}  // namespace
}  // namespace quarn::fs
