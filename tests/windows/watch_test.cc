// The folder watcher on the system's change notifications: a change inside
// a watched folder is reported once per settle period and not before, a
// removed folder is no longer reported, and what is not a folder
// cannot be watched.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/watch.h"
#include "tests/windows/scratch.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using testing::Scratch;

// The folders reported, in order, for a test to wait on.
class Reports {
 public:
  void add(const std::string& folder) {
    std::lock_guard lock(mutex_);
    folders_.push_back(folder);
    more_.notify_all();
  }
  // The reports once there are `count`, or all there are after `most`.
  std::vector<std::string> wait(size_t count, std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    more_.wait_for(lock, most, [&] { return folders_.size() >= count; });
    return folders_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<std::string> folders_;
};

TEST(WindowsWatch, ABurstOfChangesInsideIsReportedOnce) {
  Scratch tmp;
  Reports reports;
  platform::FolderWatcher watcher(2000ms, [&](const std::string& folder) { reports.add(folder); });
  ASSERT_TRUE(watcher.add(tmp.path()).ok());
  EXPECT_TRUE(watcher.add(tmp.path()).ok());  // twice is once
  // Watching is not a change.
  EXPECT_EQ(reports.wait(1, 1000ms), std::vector<std::string>{});
  for (int i = 0; i < 20; ++i) testing::write_file(tmp / ("n" + std::to_string(i) + ".txt"), "x");
  EXPECT_EQ(reports.wait(1, 10s), std::vector<std::string>{tmp.path()});
  // The burst, far shorter than the settle period, is one report.
  EXPECT_EQ(reports.wait(2, 1500ms).size(), 1u);
}

TEST(WindowsWatch, AFloodOfChangesBeyondTheBufferLeavesTheFolderWatched) {
  Scratch tmp;
  Reports reports;
  platform::FolderWatcher watcher(200ms, [&](const std::string& folder) { reports.add(folder); });
  ASSERT_TRUE(watcher.add(tmp.path()).ok());
  // Names long enough that their records overflow the watcher's buffer.
  const std::string padding(120, 'x');
  for (int i = 0; i < 600; ++i) testing::write_file(tmp / (padding + std::to_string(i)), "x");
  const size_t flood = reports.wait(1, 10s).size();
  ASSERT_GE(flood, 1u);
  // Once the flood has been told, a single later change is told too.
  Sleep(1000);
  const size_t settled = reports.wait(1000, 0ms).size();
  testing::write_file(tmp / "after.txt", "x");
  EXPECT_EQ(reports.wait(settled + 1, 10s).size(), settled + 1);
}

TEST(WindowsWatch, ARemovedFolderIsNoLongerReported) {
  Scratch tmp;
  testing::make_folder(tmp / "a");
  testing::make_folder(tmp / "b");
  Reports reports;
  platform::FolderWatcher watcher(100ms, [&](const std::string& folder) { reports.add(folder); });
  ASSERT_TRUE(watcher.add(tmp / "a").ok());
  ASSERT_TRUE(watcher.add(tmp / "b").ok());
  watcher.remove(tmp / "a");
  testing::write_file(tmp / "a\\x.txt", "x");
  testing::write_file(tmp / "b\\y.txt", "y");
  EXPECT_EQ(reports.wait(2, 3s), std::vector<std::string>{tmp / "b"});
}

TEST(WindowsWatch, AFileOrAMissingFolderCannotBeWatched) {
  Scratch tmp;
  testing::write_file(tmp / "file.txt", "x");
  platform::FolderWatcher watcher(100ms, [](const std::string&) {});
  auto file = watcher.add(tmp / "file.txt");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().code, ERROR_DIRECTORY);
  auto missing = watcher.add(tmp / "gone");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace quarn
