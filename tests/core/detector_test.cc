// The project detector on real folders: marker order, .NET and Git rules,
// links, letter case, the 64-entry limit and folders it may only half read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef __linux__
#include <dirent.h>
#include <dlfcn.h>
#endif

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/projects/detector.h"
#include "tests/support/fixtures.h"

#ifdef __linux__
// Every entry any folder read in this program hands out passes through
// here, on its way from the C library, and is counted: the only way to see
// how far the detector reads a folder whose order the file system chooses.
namespace {
std::atomic<long> entries_read{0};

template <typename Entry>
Entry* counted(Entry* (*real)(DIR*), DIR* stream) {
  Entry* entry = real(stream);
  if (entry) ++entries_read;
  return entry;
}
}  // namespace

extern "C" struct dirent* readdir(DIR* stream) {
  static auto real = reinterpret_cast<struct dirent* (*)(DIR*)>(dlsym(RTLD_NEXT, "readdir"));
  return counted(real, stream);
}

extern "C" struct dirent64* readdir64(DIR* stream) {
  static auto real = reinterpret_cast<struct dirent64* (*)(DIR*)>(dlsym(RTLD_NEXT, "readdir64"));
  return counted(real, stream);
}

// Folder handles read straight from the system, a buffer's worth at a time:
// each record it gives counts as read.
extern "C" ssize_t getdents64(int fd, void* buffer, size_t size) {
  static auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "getdents64"));
  const ssize_t got = real(fd, buffer, size);
  for (ssize_t at = 0; at < got;) {
    at += reinterpret_cast<const struct dirent64*>(static_cast<const char*>(buffer) + at)->d_reclen;
    ++entries_read;
  }
  return got;
}
#endif

namespace quarn {
namespace {

using quarn::testing::make_symlink;
using quarn::testing::TempDir;
using quarn::testing::write_file;

struct DetectCase {
  const char* label;
  std::function<void(const std::string& dir)> make;
  std::optional<std::string> kind;
};

std::function<void(const std::string&)> files(std::initializer_list<const char*> names) {
  std::vector<std::string> list(names.begin(), names.end());
  return [list](const std::string& dir) {
    for (const auto& n : list) write_file(dir + "/" + n, "x");
  };
}

class Detect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detect, GivesTheKindOfTheFirstRuleThatMatches) {
  TempDir tmp;
  std::string dir = tmp / "proj";
  quarn::testing::make_dirs(dir);
  GetParam().make(dir);
  EXPECT_EQ(projects::detect_project(dir), GetParam().kind);
  // A listing asks through the open parent; it must agree.
  auto parent = platform::Dir::open(tmp.path());
  ASSERT_TRUE(parent.ok());
  EXPECT_EQ(projects::detect_project(*parent, "proj", dir), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Detect,
    ::testing::Values(
        DetectCase{"empty", files({}), std::nullopt},
        DetectCase{"requirements only", files({"requirements.txt"}), "Python"},
        DetectCase{"node before python", files({"pyproject.toml", "package.json"}), "Node"},
        DetectCase{"rust before node", files({"package.json", "Cargo.toml"}), "Rust"},
        DetectCase{"gradle groovy before kotlin", files({"build.gradle.kts", "build.gradle"}), "Java"},
        DetectCase{"marker before git",
                   [](const std::string& d) {
                     files({"pom.xml", ".git/HEAD"})(d);
                   },
                   "Java"},
        DetectCase{"every other marker", files({"go.mod"}), "Go"},
        DetectCase{"cmake", files({"CMakeLists.txt"}), "C++"}, DetectCase{"deno", files({"deno.json"}), "Deno"},
        DetectCase{"solution in capitals", files({"App.SLN"}), ".NET"},
        DetectCase{"project file in mixed case", files({"Web.CsProj", "readme"}), ".NET"},
        DetectCase{"not quite a solution", files({"App.sln.bak"}), std::nullopt},
        DetectCase{"node wins over a solution", files({"x.sln", "package.json"}), "Node"},
        DetectCase{"a folder named like a marker",
                   [](const std::string& d) { quarn::testing::make_dirs(d + "/package.json"); }, "Node"},
        DetectCase{"a folder named like a solution",
                   [](const std::string& d) { quarn::testing::make_dirs(d + "/x.sln"); }, ".NET"},
        DetectCase{"git folder", [](const std::string& d) { quarn::testing::make_dirs(d + "/.git"); }, "Git"},
        DetectCase{"git file of a worktree", files({".git"}), "Git"},
        DetectCase{"dangling git link", [](const std::string& d) { make_symlink(d + "/missing", d + "/.git"); },
                   std::nullopt},
        DetectCase{"dangling marker link", [](const std::string& d) { make_symlink("missing", d + "/Cargo.toml"); },
                   std::nullopt},
        DetectCase{"dangling marker, then a real one",
                   [](const std::string& d) {
                     make_symlink("missing", d + "/Cargo.toml");
                     write_file(d + "/package.json", "{}");
                   },
                   "Node"},
        DetectCase{"marker link to a file",
                   [](const std::string& d) {
                     write_file(d + "/../elsewhere.toml", "");
                     make_symlink("../elsewhere.toml", d + "/Cargo.toml");
                   },
                   "Rust"},
        DetectCase{"other letter case on a case-sensitive disk", files({"cargo.toml", "GEMFILE"}), std::nullopt}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(Detect, MissingFolderIsNothing) { EXPECT_EQ(projects::detect_project("/nonexistent-quarn/x"), std::nullopt); }

TEST(Detect, LooksForSolutionsOnlyAmongTheFirst64Entries) {
  TempDir tmp;
  std::string dir = tmp / "many";
  for (int i = 0; i < 100; ++i) write_file(dir + "/f" + std::to_string(i), "");
  write_file(dir + "/x.csproj", "");
  write_file(dir + "/.git", "gitdir: elsewhere");
  // Where the project file lands in the listing is the file system's choice.
  int position = 0, found = -1;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename() == "x.csproj") found = position;
    ++position;
  }
  ASSERT_GE(found, 0);
  EXPECT_EQ(projects::detect_project(dir), found < 64 ? ".NET" : "Git");
}

#ifdef __linux__
// However large the folder, the detector reads its first 64 entries and no
// more ("." and ".." come on top); it read all 3000 of these.
TEST(Detect, ReadsNoMoreThanTheFirst64EntriesOfALargeFolder) {
  TempDir tmp;
  std::string dir = tmp / "large";
  for (int i = 0; i < 3000; ++i) write_file(dir + "/f" + std::to_string(i), "");
  write_file(dir + "/go.mod", "module x\n");  // a marker anywhere still counts
  auto parent = platform::Dir::open(tmp.path());
  ASSERT_TRUE(parent.ok());
  for (bool through_parent : {false, true}) {
    SCOPED_TRACE(through_parent ? "through the parent" : "by path");
    entries_read = 0;
    auto kind = through_parent ? projects::detect_project(*parent, "large", dir) : projects::detect_project(dir);
    long read = entries_read;
    EXPECT_EQ(kind, "Go");
    // One read of the system's gives a buffer's worth, however few of them
    // are looked at; what matters is that the folder is not read to its end.
    EXPECT_GE(read, 64);
    EXPECT_LT(read, 3001);
  }
}

// A folder of exactly 64 entries, or fewer, is read to its end: every rule
// still sees every name.
TEST(Detect, AFolderOfExactly64EntriesIsSeenWhole) {
  TempDir tmp;
  std::string dir = tmp / "full";
  for (int i = 0; i < 62; ++i) write_file(dir + "/f" + std::to_string(i), "");
  write_file(dir + "/.git", "gitdir: elsewhere");
  write_file(dir + "/App.csproj", "");
  EXPECT_EQ(projects::detect_project(dir), ".NET");
  std::remove((dir + "/App.csproj").c_str());
  EXPECT_EQ(projects::detect_project(dir), "Git");
}
#endif

TEST(Detect, AFolderThatCanBeListedButNotSearchedFollowsTheLookups) {
  TempDir tmp;
  std::string dir = tmp / "half";
  files({"Cargo.toml", "app.sln"})(dir);
  chmod(dir.c_str(), 0644);  // names readable, but nothing inside can be looked up
  std::string kind = quarn::testing::run_unprivileged([&] { return projects::detect_project(dir).value_or("none"); });
  EXPECT_EQ(kind, ".NET");
}

TEST(Detect, AFolderThatCanBeSearchedButNotListedStillFindsMarkers) {
  TempDir tmp;
  std::string dir = tmp / "blind";
  files({"go.mod"})(dir);
  chmod(dir.c_str(), 0711);
  std::string kind = quarn::testing::run_unprivileged([&] { return projects::detect_project(dir).value_or("none"); });
  EXPECT_EQ(kind, "Go");
}

}  // namespace
}  // namespace quarn
