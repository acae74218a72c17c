// The live view's watcher on real folders: what changes in a watched folder
// is reported, a burst is reported a few times, not per change, a folder no
// longer watched is quiet, what cannot be watched says why, and the
// system's limit of watches is told apart from the other failures (reached
// for real in a user namespace of its own, whose limit a test may lower).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/host/live_folders.h"
#include "core/platform/watch.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The reports a watcher made, by folder, with the time of each.
class Reports {
 public:
  void add(const std::string& folder) {
    std::lock_guard lock(mutex_);
    times_[folder].push_back(Clock::now());
    wake_.notify_all();
  }

  // Waits until `folder` has more than `seen` reports; false after `most`.
  bool wait_past(const std::string& folder, std::size_t seen, std::chrono::milliseconds most = 5s) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, most, [&] { return times_[folder].size() > seen; });
  }

  std::vector<Clock::time_point> of(const std::string& folder) {
    std::lock_guard lock(mutex_);
    return times_[folder];
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, std::vector<Clock::time_point>> times_;
};

constexpr auto kSettle = 50ms;

struct Change {
  const char* what;
  void (*before)(const testing::TempDir& dir);  // made before the watch starts
  void (*change)(const testing::TempDir& dir);
};

void nothing(const testing::TempDir&) {}
void make_a(const testing::TempDir& dir) { testing::write_file(dir / "watched/a.txt", "a"); }

const Change kChanges[] = {
    {"a file made", nothing, make_a},
    {"a file removed", make_a,
     [](const testing::TempDir& dir) { ASSERT_EQ(::unlink((dir / "watched/a.txt").c_str()), 0); }},
    {"a file renamed", make_a,
     [](const testing::TempDir& dir) {
       ASSERT_EQ(std::rename((dir / "watched/a.txt").c_str(), (dir / "watched/b.txt").c_str()), 0);
     }},
    {"a file moved in", [](const testing::TempDir& dir) { testing::write_file(dir / "elsewhere.txt", "x"); },
     [](const testing::TempDir& dir) {
       ASSERT_EQ(std::rename((dir / "elsewhere.txt").c_str(), (dir / "watched/in.txt").c_str()), 0);
     }},
    {"a file written", make_a, [](const testing::TempDir& dir) { testing::write_file(dir / "watched/a.txt", "more"); }},
    {"a folder made", nothing, [](const testing::TempDir& dir) { testing::make_dirs(dir / "watched/sub"); }},
    {"a hostile name made", nothing,
     [](const testing::TempDir& dir) { testing::write_file(dir / "watched/\n-- \x01\xff name.txt", "x"); }},
};

class WatchChange : public ::testing::TestWithParam<Change> {};

TEST_P(WatchChange, IsReported) {
  testing::TempDir dir;
  testing::make_dirs(dir / "watched");
  GetParam().before(dir);
  Reports reports;
  platform::FolderWatcher watcher(kSettle, [&](const std::string& folder) { reports.add(folder); });
  ASSERT_TRUE(watcher.add(dir / "watched"));
  GetParam().change(dir);
  EXPECT_TRUE(reports.wait_past(dir / "watched", 0)) << GetParam().what << " was not reported";
}

INSTANTIATE_TEST_SUITE_P(Changes, WatchChange, ::testing::ValuesIn(kChanges));

TEST(Watch, ABurstIsReportedAFewTimesAndLastAfterItsLastChange) {
  testing::TempDir dir;
  testing::make_dirs(dir / "watched");
  Reports reports;
  platform::FolderWatcher watcher(kSettle, [&](const std::string& folder) { reports.add(folder); });
  ASSERT_TRUE(watcher.add(dir / "watched"));
  const auto start = Clock::now();
  for (int i = 0; i < 10000; ++i) {
    const std::string path = dir / ("watched/f" + std::to_string(i));
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const auto last_change = Clock::now();
  // Quiet for several settle periods: every report has been made.
  std::size_t seen = 0;
  while (reports.wait_past(dir / "watched", seen, 10 * kSettle)) seen = reports.of(dir / "watched").size();
  const auto times = reports.of(dir / "watched");
  ASSERT_FALSE(times.empty());
  // One report per settle period while the burst lasted, and the one after it.
  const auto periods = (last_change - start) / kSettle;
  EXPECT_LE(times.size(), static_cast<std::size_t>(periods) + 2) << "10,000 changes gave " << times.size();
  EXPECT_GE(times.back(), last_change) << "the burst's last changes were never reported";
}

TEST(Watch, AFolderNoLongerWatchedIsQuiet) {
  testing::TempDir dir;
  testing::make_dirs(dir / "gone");
  testing::make_dirs(dir / "kept");
  Reports reports;
  platform::FolderWatcher watcher(kSettle, [&](const std::string& folder) { reports.add(folder); });
  ASSERT_TRUE(watcher.add(dir / "gone"));
  ASSERT_TRUE(watcher.add(dir / "kept"));
  // A change waiting for its report is dropped with the watch.
  testing::write_file(dir / "gone/early.txt", "x");
  watcher.remove(dir / "gone");
  testing::write_file(dir / "gone/late.txt", "x");
  // The folder still watched reports its change made afterwards, so the
  // other's would have come by then.
  testing::write_file(dir / "kept/x.txt", "x");
  ASSERT_TRUE(reports.wait_past(dir / "kept", 0));
  std::this_thread::sleep_for(4 * kSettle);
  EXPECT_TRUE(reports.of(dir / "gone").empty());
}

TEST(Watch, AWatchedFolderRemovedIsReportedAndCanBeWatchedAgain) {
  testing::TempDir dir;
  testing::make_dirs(dir / "w");
  Reports reports;
  platform::FolderWatcher watcher(kSettle, [&](const std::string& folder) { reports.add(folder); });
  ASSERT_TRUE(watcher.add(dir / "w"));
  ASSERT_EQ(::rmdir((dir / "w").c_str()), 0);
  ASSERT_TRUE(reports.wait_past(dir / "w", 0));
  testing::make_dirs(dir / "w");
  ASSERT_TRUE(watcher.add(dir / "w"));
  const std::size_t seen = reports.of(dir / "w").size();
  testing::write_file(dir / "w/again.txt", "x");
  EXPECT_TRUE(reports.wait_past(dir / "w", seen));
}

TEST(Watch, WhatIsNotAFolderFailsWithTheSystemsReason) {
  testing::TempDir dir;
  testing::write_file(dir / "file.txt", "x");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  platform::FolderWatcher watcher(kSettle, [](const std::string&) {});
  struct Case {
    std::string path;
    const char* reason;
  };
  for (const Case& c : {Case{dir / "missing", "No such file or directory"}, Case{dir / "file.txt", "Not a directory"},
                        Case{dir / "fifo", "Not a directory"}, Case{"/dev/null", "Not a directory"}}) {
    auto added = watcher.add(c.path);
    ASSERT_FALSE(added) << c.path;
    EXPECT_NE(added.error().message().find(c.reason), std::string::npos) << added.error().message();
    EXPECT_FALSE(platform::is_watch_limit(added.error()));
  }
}

// The pages: each hears of the folders it shows only; a folder shown by two
// stays watched while one of them shows it.
TEST(LiveFolders, ReportsGoToThePagesShowingTheFolder) {
  testing::TempDir dir;
  testing::make_dirs(dir / "both");
  testing::make_dirs(dir / "one");
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::pair<std::uint64_t, std::string>> told;
  host::LiveFolders live(
      [&](std::uint64_t page, const std::string& folder) {
        std::lock_guard lock(mutex);
        told.emplace_back(page, folder);
        wake.notify_all();
      },
      kSettle);
  auto wait_for = [&](std::size_t count) {
    std::unique_lock lock(mutex);
    return wake.wait_for(lock, 5s, [&] { return told.size() >= count; });
  };
  EXPECT_EQ(live.set(1, {dir / "both", dir / "one"}).text, R"({"limit":false})");
  EXPECT_EQ(live.set(2, {dir / "both", dir / "missing"}).text, R"({"limit":false})");
  EXPECT_EQ(live.watched(2), (std::set<std::string>{dir / "both"}));
  testing::write_file(dir / "one/x", "x");
  ASSERT_TRUE(wait_for(1));
  testing::write_file(dir / "both/x", "x");
  ASSERT_TRUE(wait_for(3));
  {
    std::lock_guard lock(mutex);
    std::sort(told.begin() + 1, told.end());
    EXPECT_EQ(told, (std::vector<std::pair<std::uint64_t, std::string>>{
                        {1, dir / "one"}, {1, dir / "both"}, {2, dir / "both"}}));
    told.clear();
  }
  // The first page goes: the second still hears of the folder they shared.
  live.set(1, {});
  EXPECT_TRUE(live.watched(1).empty());
  testing::write_file(dir / "both/y", "y");
  testing::write_file(dir / "one/y", "y");
  ASSERT_TRUE(wait_for(1));
  std::this_thread::sleep_for(4 * kSettle);
  std::lock_guard lock(mutex);
  EXPECT_EQ(told, (std::vector<std::pair<std::uint64_t, std::string>>{{2, dir / "both"}}));
}

TEST(LiveFolders, TheChangedEventNamesTheFolder) {
  EXPECT_EQ(host::changed_event("/a \"b\"\n"), R"({"path":"/a \"b\"\n"})");
}

// In a user namespace of its own a process may lower its namespace's limit
// of watches; with room for one, the second folder reaches the limit.
TEST(LiveFolders, TheSystemsLimitOfWatchesIsSaid) {
  testing::TempDir dir;
  testing::make_dirs(dir / "a");
  testing::make_dirs(dir / "b");
  const std::string outcome = testing::run_in_child(
      "a process in a user namespace", [] { return true; },
      [&]() -> std::string {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER) != 0) return "no user namespace";
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        std::ofstream limit("/proc/sys/user/max_inotify_watches");
        if (!(limit << "1" << std::flush)) return "no limit to lower";
        limit.close();
        host::LiveFolders live([](std::uint64_t, const std::string&) {});
        const std::string first = live.set(1, {dir / "a"}).text;
        const std::string second = live.set(1, {dir / "a", dir / "b"}).text;
        platform::FolderWatcher watcher(kSettle, [](const std::string&) {});
        auto refused = watcher.add(dir / "b");
        const bool limit_said = !refused && platform::is_watch_limit(refused.error());
        return first + " " + second + " " + (limit_said ? "limit" : "other") + " " +
               std::to_string(live.watched(1).size());
      });
  if (outcome == "no user namespace" || outcome == "no limit to lower") GTEST_SKIP() << outcome;
  EXPECT_EQ(outcome, R"({"limit":false} {"limit":true} limit 1)");
}

}  // namespace
}  // namespace quarn
