// Trees deeper than the old path limit (MAX_PATH, 260 characters): listing,
// folder size, preview, copy, move, rename and the Recycle Bin reach every item, and
// a read-only file (as git keeps its objects) moves to another drive.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/commands/reply.h"
#include "core/fs/file_ops.h"
#include "core/fs/folder_size.h"
#include "core/fs/list_dir.h"
#include "core/fs/preview_text.h"
#include "core/platform/file_ops.h"
#include "core/platform/win32/wide.h"
#include "tests/windows/scratch.h"
#include "tests/windows/wine.h"

namespace quarn {
namespace {

using nlohmann::json;
using platform::win32::path_of;
using testing::Scratch;

// How many items a transfer took, or 0 with its failure added to the case.
std::uint32_t transferred(const Expected<std::uint32_t>& done) {
  if (done.ok()) return *done;
  ADD_FAILURE() << done.error().message;
  return 0;
}

// A folder under `base` whose own path is longer than MAX_PATH: five
// levels of 60-character names.
std::string deep_folder(const std::string& base) {
  std::string at = base;
  for (char c : std::string("abcde")) {
    at += "\\" + std::string(59, c) + "x";
    testing::make_folder(at);
  }
  EXPECT_GT(at.size(), static_cast<size_t>(MAX_PATH));
  return at;
}

TEST(WindowsLongPaths, TheLongFormIsUsedOnlyPastTheLimitAndReadsAsThePlainPath) {
  EXPECT_EQ(path_of("C:\\short\\path"), L"C:\\short\\path");
  EXPECT_EQ(path_of("relative\\x"), L"relative\\x");
  const std::string folder = "C:\\" + std::string(300, 'a');
  EXPECT_EQ(path_of(folder), L"\\\\?\\" + platform::win32::widen(folder));
  // Forward slashes and "." or ".." steps are read as the plain form reads
  // them: the long form itself would take them literally.
  EXPECT_EQ(path_of("C:/" + std::string(300, 'a') + "/./b/../c"),
            L"\\\\?\\C:\\" + platform::win32::widen(std::string(300, 'a')) + L"\\c");
  EXPECT_EQ(path_of("\\\\server\\share\\" + std::string(300, 'a')),
            L"\\\\?\\UNC\\server\\share\\" + platform::win32::widen(std::string(300, 'a')));
  const std::wstring already = L"\\\\?\\C:\\" + std::wstring(300, L'a');
  EXPECT_EQ(platform::win32::extended(already), already);
}

TEST(WindowsLongPaths, ListingAndFolderSizeReachTheDeepestItems) {
  Scratch tmp;
  const std::string deep = deep_folder(tmp.path());
  testing::write_file(deep + "\\leaf.txt", "12345");
  testing::make_folder(deep + "\\inner");
  testing::write_file(deep + "\\inner\\more.bin", "1234567");

  Reply listed = to_reply(fs::list_dir(deep, false));
  ASSERT_TRUE(listed.ok) << listed.text;
  json rows = json::parse(listed.text);
  ASSERT_EQ(rows.size(), 2u);
  for (const json& row : rows) {
    if (row["name"] == "leaf.txt") {
      EXPECT_EQ(row["size"], 5);
    } else {
      EXPECT_EQ(row["name"], "inner");
      EXPECT_EQ(row["is_dir"], true);
    }
  }
  auto total = fs::folder_size(tmp.path());
  ASSERT_TRUE(total.ok()) << total.error().message;
  EXPECT_EQ(*total, 12u);
  auto preview = fs::preview_text(deep + "\\leaf.txt");
  ASSERT_TRUE(preview.ok()) << preview.error().message;
  EXPECT_EQ(preview->text.value_or(""), "12345");
}

TEST(WindowsLongPaths, CopyMoveAndRenameWorkPastTheLimit) {
  Scratch tmp;
  const std::string deep = deep_folder(tmp.path());
  testing::write_file(deep + "\\leaf.txt", "leaf");
  testing::make_folder(tmp / "copies");

  // The whole tree, copied: its deepest file arrives.
  const std::string top = tmp / std::string(59, 'a') + "x";
  ASSERT_EQ(transferred(fs::transfer({top}, tmp / "copies", false)), 1u);
  const std::string copied = tmp / "copies" + deep.substr(tmp.path().size()) + "\\leaf.txt";
  EXPECT_EQ(testing::read_file(copied), "leaf");

  // A deep file moved up and back down, then renamed where it lies.
  ASSERT_EQ(transferred(fs::transfer({deep + "\\leaf.txt"}, tmp.path(), true)), 1u);
  EXPECT_EQ(testing::read_file(tmp / "leaf.txt"), "leaf");
  ASSERT_EQ(transferred(fs::transfer({tmp / "leaf.txt"}, deep, true)), 1u);
  auto renamed = fs::rename_path(deep + "\\leaf.txt", "renamed.txt");
  ASSERT_TRUE(renamed.ok()) << renamed.error().message;
  EXPECT_EQ(*renamed, deep + "\\renamed.txt");
  EXPECT_EQ(testing::read_file(deep + "\\renamed.txt"), "leaf");
  EXPECT_FALSE(testing::exists(deep + "\\leaf.txt"));

  // A new folder there.
  ASSERT_TRUE(fs::make_dir(deep, "made").ok());
  EXPECT_TRUE(testing::exists(deep + "\\made"));
}

TEST(WindowsLongPaths, TheRecycleBinTakesADeepItem) {
  Scratch tmp;
  const std::string deep = deep_folder(tmp.path());
  testing::write_file(deep + "\\gone.txt", "x");
  auto done = fs::trash_paths({deep + "\\gone.txt"});
  ASSERT_TRUE(done.ok()) << done.error().message;
  EXPECT_FALSE(testing::exists(deep + "\\gone.txt"));
}

// The second drive of the run: a folder on another volume, given to the
// suite by the harness (under Wine, a drive letter in the prefix's
// dosdevices linked to a folder of another file system).
std::string second_drive() {
  const char* drive = std::getenv("QUARN_TEST_SECOND_DRIVE");
  return drive ? drive : "";
}

TEST(WindowsCrossDrive, AReadOnlyFileRefusesAWriter) {
  // Why a move's copy must take the mark off before it flushes: the flush
  // needs a handle for writing, which Windows refuses for a read-only file.
  Scratch tmp;
  testing::write_file(tmp / "ro.txt", "x");
  testing::add_attributes(tmp / "ro.txt", FILE_ATTRIBUTE_READONLY);
  HANDLE h =
      CreateFileW(path_of(tmp / "ro.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const DWORD code = GetLastError();
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    SKIP_UNDER_WINE("run as root, it opens a read-only file for writing: the refusal the flush met is not modelled");
  }
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(WindowsCrossDrive, AReadOnlyFileAndAGitLikeTreeMoveToAnotherDrive) {
  const std::string drive = second_drive();
  if (drive.empty()) GTEST_SKIP() << "no second drive given (QUARN_TEST_SECOND_DRIVE)";
  Scratch tmp;
  // The precondition: the system cannot rename between the two.
  testing::write_file(tmp / "probe", "");
  const std::string there = drive + "quarn-probe-" + std::to_string(GetCurrentProcessId());
  ASSERT_FALSE(MoveFileExW(path_of(tmp / "probe").c_str(), path_of(there).c_str(), 0));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));

  testing::make_folder(tmp / "repo");
  testing::make_folder(tmp / "repo\\.git");
  testing::make_folder(tmp / "repo\\.git\\objects");
  testing::write_file(tmp / "repo\\.git\\objects\\ab12", "blob");
  testing::add_attributes(tmp / "repo\\.git\\objects\\ab12", FILE_ATTRIBUTE_READONLY);
  testing::write_file(tmp / "locked.txt", "read only");
  testing::add_attributes(tmp / "locked.txt", FILE_ATTRIBUTE_READONLY);

  const std::string dest = drive + "quarn-dest-" + std::to_string(GetCurrentProcessId());
  testing::remove_all(dest);
  testing::make_folder(dest);
  auto moved = fs::transfer({tmp / "locked.txt", tmp / "repo"}, dest, true);
  const std::string object = dest + "\\repo\\.git\\objects\\ab12";
  const bool object_arrived = testing::read_file(object) == "blob";
  const DWORD object_attributes = GetFileAttributesW(path_of(object).c_str());
  const DWORD file_attributes = GetFileAttributesW(path_of(dest + "\\locked.txt").c_str());
  const std::string file_text = testing::read_file(dest + "\\locked.txt");
  testing::remove_all(dest);
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(*moved, 2u);
  EXPECT_EQ(file_text, "read only");
  EXPECT_TRUE(object_arrived);
  // The copies stay read-only, and the sources are gone.
  EXPECT_TRUE(file_attributes != INVALID_FILE_ATTRIBUTES && (file_attributes & FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(object_attributes != INVALID_FILE_ATTRIBUTES && (object_attributes & FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(testing::exists(tmp / "locked.txt"));
  EXPECT_FALSE(testing::exists(tmp / "repo"));
}

TEST(WindowsNames, ANameWithALoneSurrogateIsCopiedAndMeasuredNeverSkipped) {
  SKIP_UNDER_WINE("its file names are stored as UTF-8 on the host, which cannot hold a lone surrogate");
  Scratch tmp;
  testing::make_folder(tmp / "src");
  const std::wstring odd{L'a', 0xD800, L'b'};
  const std::wstring src = path_of(tmp / "src");
  ASSERT_TRUE(CreateDirectoryW((src + L"\\" + odd).c_str(), nullptr));
  testing::write_file(tmp / "src\\plain.txt", "1234");
  HANDLE h = CreateFileW((src + L"\\" + odd + L"\\" + odd).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  WriteFile(h, "123456", 6, &wrote, nullptr);
  CloseHandle(h);

  auto total = fs::folder_size(tmp / "src");
  ASSERT_TRUE(total.ok()) << total.error().message;
  EXPECT_EQ(*total, 10u);
  testing::make_folder(tmp / "dest");
  ASSERT_EQ(transferred(fs::transfer({tmp / "src"}, tmp / "dest", false)), 1u);
  const std::wstring copy = path_of(tmp / "dest\\src") + L"\\" + odd + L"\\" + odd;
  EXPECT_NE(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quarn
