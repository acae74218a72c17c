// Long file operations as jobs, on real files: a copy stopped part way
// between entries and inside a big file, the counts it reports, the job
// registry's list, cancel and undo, and the freedesktop trash restored from
// its records, hostile names included.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/jobs.h"
#include "core/fs/file_ops.h"
#include "core/platform/trash.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using quarn::testing::make_dirs;
using quarn::testing::read_file;
using quarn::testing::ScopedEnv;
using quarn::testing::TempDir;
using quarn::testing::write_file;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Returns the entry names of a folder without "." and "..", sorted so tests can compare them to a
// fixed list. A folder that can't be opened gives an empty list, so a missing folder reads the
// same as an empty one.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(dir);
  // readdir gives no set order, so sorting is what lets a check like {"a", "b"} pass every time.
  std::sort(names.begin(), names.end());
  return names;
}

// Uses lstat, so a symlink counts as present even when its target is gone.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Waits (at most a minute) until `ready` holds.
template <class F>
bool eventually(F ready) {
  // 6000 tries with a 10 ms sleep is the one-minute bound. On timeout it returns false, so the
  // EXPECT fails instead of the test hanging.
  for (int i = 0; i < 6000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Builds 30,000 files of 7 bytes each, so the copy runs long enough to be stopped part way between
// entries.
TEST(Jobs, ACopyOfThirtyThousandFilesStoppedPartWayKeepsWhatItFinishedAndTheWholeSource) {
  TempDir tmp;
  const std::string src = tmp / "src";
  make_dirs(src);
  constexpr int kFiles = 30000;
  for (int i = 0; i < kFiles; ++i) {
    int fd = ::open((src + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "content", 7), 7);
    ::close(fd);
  }
  make_dirs(tmp / "dest");
  fs::Progress progress;
  Expected<std::uint32_t> result = std::uint32_t{0};
  // The worker writes result, and the test reads it only after join, so the two threads never
  // touch it at once.
  std::thread worker([&] { result = fs::transfer({src}, tmp / "dest", false, progress); });
  EXPECT_TRUE(eventually([&] { return progress.copy.entries.load() >= 1500; }));
  // The totals are checked while the copy is still running: 30,000 items and 7 × 30,000 = 210,000
  // bytes. This shows they are counted before the copy is done.
  EXPECT_EQ(progress.items_total.load(), static_cast<std::uint64_t>(kFiles));
  EXPECT_EQ(progress.bytes_total.load(), 7u * kFiles);
  progress.cancel();
  worker.join();

  ASSERT_FALSE(result);
  const std::vector<std::string> copied = names_in(tmp / "dest/src");
  ASSERT_LT(copied.size(), static_cast<size_t>(kFiles));
  // Stopped after the first thousand, so the count has its group separator.
  ASSERT_GE(copied.size(), 1500u);
  // The count lies between 1,500 and 29,999, so it has four or five digits. Putting a comma three
  // from the end gives, for example, 1523 → "1,523" and 12345 → "12,345".
  std::string count = std::to_string(copied.size());
  count.insert(count.size() - 3, ",");
  EXPECT_EQ(result.error().message, "Copied " + count + " of 30,000 items; cancelled");
  // Every file that did land in the destination is whole, with its 7 bytes of content.
  for (const std::string& name : copied) EXPECT_EQ(read_file(tmp / "dest/src/" + name), "content") << name;
  // A copy leaves the source as it was, even after a stop.
  EXPECT_EQ(names_in(src).size(), static_cast<size_t>(kFiles));
}

TEST(Jobs, AStopAskedBeforeTheStartCopiesNothing) {
  TempDir tmp;
  write_file(tmp / "src/a.txt", "a");
  make_dirs(tmp / "dest");
  fs::Progress progress;
  // The stop is asked before transfer starts. With move set to true, the message says "Moved" and
  // nothing leaves the source.
  progress.cancel();
  auto result = fs::transfer({tmp / "src/a.txt"}, tmp / "dest", true, progress);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Moved 0 of 1 items; cancelled");
  EXPECT_TRUE(names_in(tmp / "dest").empty());
  EXPECT_EQ(read_file(tmp / "src/a.txt"), "a");
}

TEST(Jobs, AStopAfterTheFirstChunkOfABigFileLeavesNoTornFile) {
  TempDir tmp;
  make_dirs(tmp / "dest");
  const std::string big = tmp / "big.bin";
  {
    int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    // One block is 1 << 20 = 1,048,576 bytes. Writing 200 of them makes a 200 MiB file, big enough
    // to be stopped inside its copy.
    std::string block(1 << 20, 'y');
    for (int i = 0; i < 200; ++i) ASSERT_EQ(::write(fd, block.data(), block.size()), (ssize_t)block.size());
    ::close(fd);
  }
  fs::Progress progress;
  Expected<std::uint32_t> result = std::uint32_t{0};
  std::thread worker([&] { result = fs::transfer({big}, tmp / "dest", false, progress); });
  // Waits for the first sign that the copy has started: some bytes counted, or an entry showing up
  // in the destination.
  EXPECT_TRUE(eventually([&] { return progress.bytes_done() > 0 || !names_in(tmp / "dest").empty(); }));
  progress.cancel();
  worker.join();
  // If the whole file was copied before the stop reached it, the result is a success and there is
  // nothing left to check.
  if (result) GTEST_SKIP() << "the machine copied 200 MB before the stop was asked";
  EXPECT_EQ(result.error().message, "Copied 0 of 1 items; cancelled");
  // The partial copy is not left behind, so the destination is empty again.
  EXPECT_TRUE(names_in(tmp / "dest").empty());
  // 200u << 20 = 209,715,200 bytes, the full file size.
  EXPECT_LT(progress.bytes_done(), 200u << 20);
}

TEST(Jobs, ProgressCountsEntriesBytesAndThePairsDone) {
  TempDir tmp;
  write_file(tmp / "src/a.txt", "aaa");
  write_file(tmp / "src/tree/b.txt", "bb");
  write_file(tmp / "src/tree/deep/c.txt", "c");
  write_file(tmp / "dest/a.txt", "taken");
  fs::Progress progress;
  // Two sources go in: a file and a tree holding two files in nested folders. The result 2 counts
  // the top-level sources.
  auto result = fs::transfer({tmp / "src/a.txt", tmp / "src/tree"}, tmp / "dest", false, progress);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(*result, 2u);
  // Three items and 3 + 2 + 1 = 6 bytes match the three files. The folders tree and deep are not
  // counted as items.
  EXPECT_EQ(progress.items_total.load(), 3u);
  EXPECT_EQ(progress.copy.entries.load(), 3u);
  EXPECT_EQ(progress.bytes_total.load(), 6u);
  EXPECT_EQ(progress.bytes_done(), 6u);
  auto done = progress.done();
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].source, tmp / "src/a.txt");
  // dest/a.txt already holds "taken", so the copy is given the name "a (2).txt" and does not
  // overwrite it.
  EXPECT_EQ(done[0].target, tmp / "dest/a (2).txt");
  EXPECT_EQ(done[1].target, tmp / "dest/tree");
}

// The registry's view of a job: through the table's command with a job key.
TEST(Jobs, TheRegistryListsAMoveAndPutsItBack) {
  TempDir tmp;
  write_file(tmp / "src/one.txt", "1");
  write_file(tmp / "src/two/inner.txt", "2");
  make_dirs(tmp / "dest");
  // run_job takes a job id, a kind, a destination and a callable that is handed the job's
  // Progress. to_reply turns the transfer's Expected count into a Reply, whose text here is "2".
  Reply reply = run_job("move-1", "move", tmp / "dest", [&](fs::Progress& p) {
    return to_reply(fs::transfer({tmp / "src/one.txt", tmp / "src/two"}, tmp / "dest", true, p));
  });
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, "2");
  const std::string listed = jobs().list_json();
  EXPECT_THAT(listed, HasSubstr(R"("id":"move-1","kind":"move")"));
  EXPECT_THAT(listed, HasSubstr(R"("state":"done")"));
  EXPECT_THAT(listed, HasSubstr(R"("undoable":true)"));
  // The list records each source together with the target it was moved to.
  EXPECT_THAT(listed, HasSubstr(R"({"source":")" + tmp / "src/one.txt" + R"(","target":")" + tmp / "dest/one.txt"));
  EXPECT_TRUE(names_in(tmp / "src").empty());

  // Undo moves every item back to its source place, including the folder and its contents.
  auto undone = jobs().undo("move-1");
  ASSERT_TRUE(undone) << undone.error().message;
  EXPECT_EQ(read_file(tmp / "src/one.txt"), "1");
  EXPECT_EQ(read_file(tmp / "src/two/inner.txt"), "2");
  EXPECT_TRUE(names_in(tmp / "dest").empty());
  // A job can be undone only once; the second try is refused with a message.
  auto again = jobs().undo("move-1");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "This operation can't be undone.");
  EXPECT_FALSE(jobs().undo("no-such-job"));
}

TEST(Jobs, MovingBackRefusesAPlaceTakenMeanwhile) {
  TempDir tmp;
  write_file(tmp / "src/a.txt", "mine");
  make_dirs(tmp / "dest");
  fs::Progress progress;
  ASSERT_TRUE(fs::transfer({tmp / "src/a.txt"}, tmp / "dest", true, progress));
  write_file(tmp / "src/a.txt", "newcomer");
  // move_back works from the source and target pairs in progress.done(). It refuses when the
  // source place has been filled again, and leaves both files untouched.
  auto back = fs::move_back(progress.done());
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error().message, "Can't move a.txt back: something else is at " + tmp / "src/a.txt" + " now.");
  EXPECT_EQ(read_file(tmp / "src/a.txt"), "newcomer");
  EXPECT_EQ(read_file(tmp / "dest/a.txt"), "mine");
}

TEST(Jobs, CancelReachesOnlyARunningJob) {
  TempDir tmp;
  write_file(tmp / "a", "a");
  make_dirs(tmp / "dest");
  std::atomic<bool> release{false};
  // The job spins until release is set. This keeps it in the running state long enough for the
  // test to list it and cancel it.
  std::thread worker([&] {
    run_job("slow", "copy", tmp / "dest", [&](fs::Progress& p) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return to_reply(fs::transfer({tmp / "a"}, tmp / "dest", false, p));
    });
  });
  EXPECT_TRUE(
      eventually([] { return jobs().list_json().find(R"("id":"slow","kind":"copy","dest")") != std::string::npos; }));
  EXPECT_THAT(jobs().list_json(), HasSubstr(R"("state":"running")"));
  EXPECT_TRUE(jobs().cancel("slow"));
  // The cancel was asked before transfer ran, so once the job is released the transfer copies
  // nothing and the job ends as cancelled with 0 of 1 items.
  release = true;
  worker.join();
  EXPECT_THAT(jobs().list_json(), HasSubstr(R"("state":"cancelled","itemsDone":0,"itemsTotal":1)"));
  // A job that has already finished can no longer be cancelled.
  EXPECT_FALSE(jobs().cancel("slow"));
  EXPECT_FALSE(jobs().undo("slow"));  // a copy is not put back
  EXPECT_TRUE(names_in(tmp / "dest").empty());
}

TEST(Jobs, ANewFolderIsRemovedOnlyWhileEmpty) {
  TempDir tmp;
  make_dirs(tmp / "new");
  write_file(tmp / "filled/x", "x");
  // A folder that is still empty is removed. One that has gained content is refused and kept as it
  // is.
  EXPECT_TRUE(fs::remove_new_folder(tmp / "new"));
  EXPECT_FALSE(exists(tmp / "new"));
  auto refused = fs::remove_new_folder(tmp / "filled");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Can't remove filled: it is no longer empty.");
  EXPECT_EQ(read_file(tmp / "filled/x"), "x");
}

// --- the home trash, pointed at a scratch folder ------------------------------

struct TrashHome {
  TempDir tmp;
  // Members are built in order, so tmp exists before XDG_DATA_HOME is pointed into it. The home
  // trash then lands in tmp/data/Trash. They are destroyed in reverse order, so the variable is
  // restored before the folder goes away.
  ScopedEnv data{"XDG_DATA_HOME", tmp / "data"};
};

class TrashNames : public ::testing::TestWithParam<std::string> {};

TEST_P(TrashNames, AreTrashedAndRestoredByTheirRecord) {
  TrashHome home;
  const std::string name = GetParam();
  const std::string path = home.tmp / "docs/" + name;
  write_file(path, "keep me");
  fs::Progress progress;
  ASSERT_TRUE(fs::trash_paths({path}, progress));
  EXPECT_FALSE(exists(path));
  auto done = progress.done();
  ASSERT_EQ(done.size(), 1u);
  // Each trashed item gets a record named <name>.trashinfo under info, while its content goes
  // under files with the same name.
  EXPECT_EQ(done[0].target, home.tmp / "data/Trash/info/" + name + ".trashinfo");
  EXPECT_EQ(read_file(home.tmp / "data/Trash/files/" + name), "keep me");
  // The record begins with the freedesktop header, followed by an absolute Path line.
  EXPECT_THAT(read_file(done[0].target), HasSubstr("[Trash Info]\nPath=/"));

  // restore_trashed works from the record alone. It puts the file back and removes both the record
  // and the trashed copy.
  auto restored = fs::restore_trashed(done[0].target);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(read_file(path), "keep me");
  EXPECT_FALSE(exists(done[0].target));
  EXPECT_TRUE(names_in(home.tmp / "data/Trash/files").empty());
}

INSTANTIATE_TEST_SUITE_P(Hostile, TrashNames,
                         ::testing::Values("plain.txt", "new\nline", std::string("bad\xff\xfe", 5), "100% sure", "-rf",
                                           "spa ce &amp;"));

TEST(Trash, ASecondItemOfTheSameNameGetsARecordOfItsOwn) {
  TrashHome home;
  write_file(home.tmp / "a/x.txt", "first");
  write_file(home.tmp / "b/x.txt", "second");
  // Both files are named x.txt, so the second one can't take the same name under files. Each still
  // gets its own record.
  platform::TrashOutcome outcome = platform::move_to_trash({home.tmp / "a/x.txt", home.tmp / "b/x.txt"});
  ASSERT_TRUE(outcome.done) << outcome.failure;
  ASSERT_EQ(outcome.records.size(), 2u);
  EXPECT_NE(outcome.records[0], outcome.records[1]);
  // They are restored in reverse order, and each one returns to its own original folder with its
  // own content.
  ASSERT_TRUE(fs::restore_trashed(outcome.records[1]));
  ASSERT_TRUE(fs::restore_trashed(outcome.records[0]));
  EXPECT_EQ(read_file(home.tmp / "a/x.txt"), "first");
  EXPECT_EQ(read_file(home.tmp / "b/x.txt"), "second");
}

TEST(Trash, RestoringIsRefusedWhenTheOriginalPlaceIsTaken) {
  TrashHome home;
  write_file(home.tmp / "docs/report.pdf", "old");
  platform::TrashOutcome outcome = platform::move_to_trash({home.tmp / "docs/report.pdf"});
  ASSERT_TRUE(outcome.done) << outcome.failure;
  write_file(home.tmp / "docs/report.pdf", "new");
  // The original place is taken, so the restore is refused. The trashed copy and its record both
  // stay, so the restore can be tried again later.
  auto refused = fs::restore_trashed(outcome.records[0]);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Can't restore report.pdf: something else is at " + home.tmp / "docs/report.pdf" + " now.");
  EXPECT_EQ(read_file(home.tmp / "docs/report.pdf"), "new");
  EXPECT_EQ(read_file(home.tmp / "data/Trash/files/report.pdf"), "old");
  EXPECT_TRUE(exists(outcome.records[0]));
}

TEST(Trash, ARecordOutsideATrashOrGoneIsRefused) {
  TrashHome home;
  write_file(home.tmp / "fake.trashinfo", "[Trash Info]\nPath=/etc/passwd\n");
  // A record lying outside the trash's info folder is refused, whatever Path it names.
  EXPECT_EQ(fs::restore_trashed(home.tmp / "fake.trashinfo").error().message, "This is not an item of the trash.");
  // A record path inside the trash's info folder that no longer exists gets a different message.
  EXPECT_EQ(fs::restore_trashed(home.tmp / "data/Trash/info/none.trashinfo").error().message,
            "The trash no longer holds this item.");
}

TEST(Trash, TheRegistryRestoresATrashJobLastItemFirst) {
  TrashHome home;
  write_file(home.tmp / "docs/a", "a");
  write_file(home.tmp / "docs/b", "b");
  // A trash job has no destination, so an empty one is passed.
  Reply reply = run_job("trash-1", "trash", {}, [&](fs::Progress& p) {
    return to_reply(fs::trash_paths({home.tmp / "docs/a", home.tmp / "docs/b"}, p));
  });
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_TRUE(names_in(home.tmp / "docs").empty());
  EXPECT_THAT(jobs().list_json(), HasSubstr(R"("itemsDone":2,"itemsTotal":2)"));
  // Undoing the trash job puts both files back in docs.
  ASSERT_TRUE(jobs().undo("trash-1"));
  EXPECT_EQ(names_in(home.tmp / "docs"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quarn
