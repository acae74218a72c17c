// list_dir, preview_text, folder_size and search on real NTFS-like folders
// of the system the core runs on: attributes, sizes above 4 GiB, drive
// roots, the failure texts and files held open by others.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "core/commands/reply.h"
#include "core/fs/folder_size.h"
#include "core/fs/list_dir.h"
#include "core/fs/preview_text.h"
#include "core/platform/dir.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"
#include "core/search/search.h"
#include "core/text/text.h"
#include "tests/windows/scratch.h"
#include "tests/windows/wine.h"

namespace quarn {
namespace {

// The total, or a failure that names the call's error.
std::uint64_t measured(const std::string& path) {
  // Adds the call's error text as a non-fatal failure, so the case still runs its later checks.
  auto total = fs::folder_size(path);
  if (!total) {
    ADD_FAILURE() << total.error().message;
    // The largest 64-bit value, which no expected total in these cases equals, so a comparison
    // after a failure fails too.
    return ~std::uint64_t{0};
  }
  return *total;
}

using nlohmann::json;
using platform::win32::UniqueHandle;
using platform::win32::widen;
using testing::Scratch;
using testing::write_file;

// On failure the reply text is an error, not JSON, so an empty array is returned instead; lookups
// by name then fail at the lookup.
json list(const std::string& path, bool detect = false) {
  Reply reply = to_reply(fs::list_dir(path, detect));
  EXPECT_TRUE(reply.ok) << reply.text;
  return reply.ok ? json::parse(reply.text) : json::array();
}

// Keys the entries by name; if two entries share a name, the later one wins.
std::map<std::string, json> by_name(const json& entries) {
  std::map<std::string, json> out;
  for (const auto& e : entries) out[e["name"].get<std::string>()] = e;
  return out;
}

// Takes raw FILETIME counts (100 ns steps since 1601). A creation time of 0 passes no creation
// time, so it stays as it was, and the last access is never changed. Backup semantics let a folder
// be opened as well as a file.
void set_times(const std::string& path, unsigned long long created, unsigned long long written) {
  const UniqueHandle h(CreateFileW(widen(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // An ASSERT in a void helper returns only from the helper, and the calling case goes on.
  ASSERT_TRUE(h.ok());
  // FILETIME holds the low 32 bits first, then the high 32 bits.
  FILETIME c{static_cast<DWORD>(created), static_cast<DWORD>(created >> 32)};
  FILETIME w{static_cast<DWORD>(written), static_cast<DWORD>(written >> 32)};
  EXPECT_TRUE(SetFileTime(h.get(), created ? &c : nullptr, nullptr, &w));
}

// `hidden` and `ext` are the expected outputs. The table shows that the extension is lower-cased
// and taken after the last dot, so "archive.tar.GZ" gives "gz", and a name that is only a
// leading-dot part, such as ".gitignore", has none.
struct AttributeCase {
  const char* name;
  DWORD attributes;
  bool hidden;
  const char* ext;
};

// Hidden is the hidden or the system attribute, or a leading dot.
constexpr AttributeCase kAttributes[] = {
    {"plain.TXT", 0, false, "txt"},
    {"secret.txt", FILE_ATTRIBUTE_HIDDEN, true, "txt"},
    {"boot.ini", FILE_ATTRIBUTE_SYSTEM, true, "ini"},
    {"both.dat", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true, "dat"},
    {".gitignore", 0, true, ""},
    {"archive.tar.GZ", FILE_ATTRIBUTE_READONLY, false, "gz"},
    {"README", FILE_ATTRIBUTE_ARCHIVE, false, ""},
};

TEST(WindowsListDir, HiddenComesFromTheHiddenAndSystemAttributesAndTheLeadingDot) {
  Scratch tmp;
  for (const AttributeCase& c : kAttributes) {
    write_file(tmp / c.name, "12345");
    testing::add_attributes(tmp / c.name, c.attributes);
  }
  // A hidden folder with a dot in its name checks that folders get no extension and report size 0.
  testing::make_folder(tmp / "src.old");
  testing::add_attributes(tmp / "src.old", FILE_ATTRIBUTE_HIDDEN);
  auto rows = by_name(list(tmp.path()));
  // One row for each file in the table plus the folder.
  ASSERT_EQ(rows.size(), std::size(kAttributes) + 1);
  for (const AttributeCase& c : kAttributes) {
    SCOPED_TRACE(c.name);
    const json& e = rows.at(c.name);
    EXPECT_EQ(e["hidden"], c.hidden);
    EXPECT_EQ(e["ext"], c.ext);
    EXPECT_EQ(e["size"], 5);
    EXPECT_EQ(e["is_dir"], false);
    EXPECT_EQ(e["path"], tmp / c.name);
  }
  EXPECT_EQ(rows.at("src.old")["is_dir"], true);
  EXPECT_EQ(rows.at("src.old")["hidden"], true);
  EXPECT_EQ(rows.at("src.old")["ext"], "");
  EXPECT_EQ(rows.at("src.old")["size"], 0);
}

TEST(WindowsListDir, ASparseFileAbove4GiBHasItsExactSize) {
  Scratch tmp;
  const std::string path = tmp / "huge.bin";
  UniqueHandle h(
      CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(h.ok());
  DWORD returned = 0;
  DeviceIoControl(h.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned,
                  nullptr);                            // no space taken where the file system can
  const unsigned long long size = (5ULL << 30) + 123;  // high half 1, low half not zero
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // Moving the pointer to the end and setting the end there gives the file its length without
  // writing any data.
  ASSERT_TRUE(SetFilePointerEx(h.get(), end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h.get()));
  // The handle is closed before the listing reads the size.
  h.reset();

  auto rows = by_name(list(tmp.path()));
  EXPECT_EQ(rows.at("huge.bin")["size"].get<unsigned long long>(), size);
  EXPECT_EQ(measured(tmp.path()), size);
  auto preview = fs::preview_text(path);
  ASSERT_TRUE(preview.ok()) << preview.error().message;
  EXPECT_EQ(preview->size, size);
  EXPECT_TRUE(preview->binary);  // zeros from the start
}

TEST(WindowsListDir, TimesBefore1970AreZeroAndTheFractionIsKept) {
  Scratch tmp;
  write_file(tmp / "old", "");
  write_file(tmp / "recent", "");
  // Last written 1 step after 1601, which is long before 1970, so the listing reports 0 rather
  // than a negative time.
  set_times(tmp / "old", 0, 1);  // 1601-01-01
  // 2023-11-14 22:13:20.1234567 UTC in 100 ns steps since 1601
  set_times(tmp / "recent", 0, 116444736000000000ULL + 17000000001234567ULL);
  auto rows = by_name(list(tmp.path()));
  EXPECT_EQ(rows.at("old")["modified"].get<double>(), 0.0);
  // A near-equality check, since that fraction has no exact double.
  EXPECT_DOUBLE_EQ(rows.at("recent")["modified"].get<double>(), 1700000000.1234567);
}

TEST(WindowsListDir, CreatedIsTheCreationTime) {
  SKIP_UNDER_WINE("it keeps no creation time apart from the last write");
  Scratch tmp;
  write_file(tmp / "f", "");
  // Both times are whole seconds after 1970 (1e9 and 1.7e9), so exact equality holds.
  set_times(tmp / "f", 116444736000000000ULL + 10000000ULL * 1000000000ULL,
            116444736000000000ULL + 10000000ULL * 1700000000ULL);
  auto rows = by_name(list(tmp.path()));
  EXPECT_EQ(rows.at("f")["created"].get<double>(), 1000000000.0);
  EXPECT_EQ(rows.at("f")["modified"].get<double>(), 1700000000.0);
}

TEST(WindowsListDir, DriveRootsJoinWithoutADoubledSeparator) {
  // Lists the real C: root, so this case needs a C: drive with at least one entry.
  json entries = list("C:\\");
  ASSERT_FALSE(entries.empty());
  for (const auto& e : entries) {
    const std::string path = e["path"];
    EXPECT_EQ(path, "C:\\" + e["name"].get<std::string>());
  }
  Scratch tmp;
  write_file(tmp / "x", "");
  // A trailing backslash is not doubled. A trailing forward slash is kept as the separator, giving
  // tmp + "/x".
  for (const auto& e : list(tmp.path() + "\\")) EXPECT_EQ(e["path"], tmp / "x");
  for (const auto& e : list(tmp.path() + "/")) EXPECT_EQ(e["path"], tmp.path() + "/x");
}

TEST(WindowsListDir, FailuresNameThePathAsSentWithTheSystemsCode) {
  Scratch tmp;
  write_file(tmp / "file.txt", "x");
  struct Case {
    std::string path;
    int code;
  };
  // Each case expects code 3, including a missing name directly inside an existing folder.
  for (const Case& c : {Case{tmp / "x", 3}, Case{tmp / "x\\y", 3}, Case{"Q:\\nowhere", 3}}) {
    SCOPED_TRACE(c.path);
    auto listed = fs::list_dir(c.path, false);
    ASSERT_FALSE(listed.ok());
    const std::string& text = listed.error().message;
    // rfind from position 0 equal to 0 is a starts-with check: the path appears exactly as sent.
    EXPECT_EQ(text.rfind("Can't open " + c.path + ": ", 0), 0u) << text;
    // 13 is the length of " (os error 3)", which holds only for a one-digit code like the ones in
    // this table.
    EXPECT_EQ(text.substr(text.size() - 13), " (os error " + std::to_string(c.code) + ")") << text;
  }
  // A file is not a folder: refused with the system's own code for it.
  auto file = fs::list_dir(tmp / "file.txt", false);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().message.rfind("Can't open " + (tmp / "file.txt") + ": ", 0), 0u);
  EXPECT_NE(file.error().message.find("(os error "), std::string::npos);
}

TEST(WindowsListDir, AnEmptyFolderIsAnEmptyArray) {
  Scratch tmp;
  EXPECT_EQ(list(tmp.path()).size(), 0u);
}

TEST(WindowsListDir, AJunctionIsNotAFolderAndIsNeverEntered) {
  SKIP_UNDER_WINE("it models no junctions or symbolic links, nor their reparse tags");
  Scratch tmp;
  testing::make_folder(tmp / "real");
  write_file(tmp / "real\\a.txt", "12345");
  const std::wstring link = widen(tmp / "link");
  // A directory symbolic link. The unprivileged flag lets it be made without elevation where the
  // system allows that; otherwise the assertion prints the error code.
  ASSERT_TRUE(CreateSymbolicLinkW(link.c_str(), widen(tmp / "real").c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
      << GetLastError();
  auto rows = by_name(list(tmp.path(), true));
  // With detection on, a link is still not a folder and gets no project.
  EXPECT_EQ(rows.at("link")["is_dir"], false);
  EXPECT_TRUE(rows.at("link")["project"].is_null());
  // Only the real folder's five-byte file is counted, so the walk never followed the link.
  EXPECT_EQ(measured(tmp.path()), 5u);
}

TEST(WindowsListDir, ANameWithALoneSurrogateIsListedWithAReplacementCharacter) {
  SKIP_UNDER_WINE("its file names are stored as UTF-8 on the host, which cannot hold a lone surrogate");
  Scratch tmp;
  // A high surrogate with no low one after it, which is not valid UTF-16.
  const std::wstring name{L'a', 0xD800, L'b'};
  UniqueHandle h(CreateFileW((widen(tmp.path()) + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(h.ok());
  h.reset();
  json entries = list(tmp.path());
  ASSERT_EQ(entries.size(), 1u);
  // The lone surrogate comes back as the UTF-8 replacement character, in the name and in the
  // joined path.
  EXPECT_EQ(entries[0]["name"],
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(entries[0]["path"], tmp /
                                    "a\xEF\xBF\xBD"
                                    "b");
}

TEST(WindowsText, NamesAreLowerCasedByTheSystemsUnicodeTables) {
  EXPECT_EQ(text::lower("\xC3\x80RCHIVE.T\xC3\x89X"), "\xC3\xA0rchive.t\xC3\xA9x");  // ÀRCHIVE.TÉX
  EXPECT_EQ(text::lower("\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1");                    // ΣΑ: a sigma that is not final
  // Looks for icu.dll only in System32. If it is missing, the case is skipped under Wine and fails
  // on Windows.
  HMODULE icu = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!icu) SKIP_UNDER_WINE("it has no system ICU (icu.dll); names are lower-cased character by character there");
  ASSERT_NE(icu, nullptr) << "Windows 10 1903 and later carry icu.dll";
  FreeLibrary(icu);
  // Full lower-casing: the capital dotted I becomes i and a combining dot, a
  // final sigma takes its final form.
  EXPECT_EQ(text::lower("\xC4\xB0"), "i\xCC\x87");
  EXPECT_EQ(text::lower("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");
}

TEST(WindowsPreview, AFileHeldOpenForWritingByAnotherHandleStillPreviews) {
  Scratch tmp;
  const std::string path = tmp / "held.log";
  write_file(path, "first line\n");
  // As an editor or a logging program holds it: writing, sharing reads and writes.
  UniqueHandle other(CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(other.ok());
  auto preview = fs::preview_text(path);
  // The other handle is released only after the preview, so the preview ran while the file was
  // held.
  other.reset();
  ASSERT_TRUE(preview.ok()) << preview.error().message;
  // value_or("") makes a preview with no text fail this check instead of throwing.
  EXPECT_EQ(preview->text.value_or(""), "first line\n");
  // "first line\n" is 10 characters plus the line break.
  EXPECT_EQ(preview->size, 11u);
  EXPECT_FALSE(preview->binary);
}

TEST(WindowsPreview, AFileLockedAgainstReadersFailsWithTheSharingViolation) {
  Scratch tmp;
  const std::string path = tmp / "locked.db";
  write_file(path, "data");
  // Share mode 0 refuses every other open while this handle lives.
  UniqueHandle other(CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(other.ok());
  auto preview = fs::preview_text(path);
  other.reset();
  ASSERT_FALSE(preview.ok());
  // 32 is the sharing-violation code.
  EXPECT_NE(preview.error().message.find("(os error 32)"), std::string::npos) << preview.error().message;
}

TEST(WindowsPreview, AFolderFailsAtTheOpenAndAMissingFileAtTheMetadata) {
  Scratch tmp;
  auto folder = fs::preview_text(tmp.path());
  ASSERT_FALSE(folder.ok());
  // Opening a folder as a file is refused with access denied (5); a missing file gives file not
  // found (2).
  EXPECT_NE(folder.error().message.find("(os error 5)"), std::string::npos) << folder.error().message;
  auto missing = fs::preview_text(tmp / "absent.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("(os error 2)"), std::string::npos) << missing.error().message;
}

// The expected total is 10 + 5 + 3 = 18. A hidden, system file and a dot-folder both count.
TEST(WindowsFolderSize, AddsEveryFileOfTheTreeHiddenOnesToo) {
  Scratch tmp;
  write_file(tmp / "ten.txt", "0123456789");
  testing::make_folder(tmp / "sub");
  write_file(tmp / "sub\\five", "01234");
  testing::add_attributes(tmp / "sub\\five", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  testing::make_folder(tmp / "sub\\.git");
  write_file(tmp / "sub\\.git\\HEAD", "ref");
  EXPECT_EQ(measured(tmp.path()), 18u);
  // A file path and a missing path both measure 0 rather than failing.
  EXPECT_EQ(measured(tmp / "ten.txt"), 0u);
  EXPECT_EQ(measured(tmp / "absent"), 0u);
}

TEST(WindowsFolderSize, AFolderHeldByAnotherProgramIsLeftOutNotAFailure) {
  // A program holding a folder open without sharing it: its listing cannot
  // start (a sharing violation), and the total is everything else.
  Scratch tmp;
  write_file(tmp / "ten.txt", "0123456789");
  testing::make_folder(tmp / "held");
  write_file(tmp / "held\\inside", "12345");
  testing::make_folder(tmp / "open");
  write_file(tmp / "open\\three", "123");
  // Backup semantics let a folder be opened; share mode 0 keeps anyone else from listing it.
  UniqueHandle holder(CreateFileW(widen(tmp / "held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(holder.ok());
  WIN32_FIND_DATAW data;
  // Checks that the premise holds on this system: the held folder really cannot be listed. The
  // find handle is closed before asserting, so a failed premise leaks nothing.
  HANDLE find = FindFirstFileW(widen(tmp / "held\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  ASSERT_EQ(find, INVALID_HANDLE_VALUE) << "the held folder could still be listed";
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The 10 + 3 bytes of the readable files; the held folder's 5 bytes are left out.
  EXPECT_EQ(measured(tmp.path()), 13u);
  // Held itself, it measures as a folder that cannot be read: 0.
  EXPECT_EQ(measured(tmp / "held"), 0u);
  holder.reset();
  // Once the holder is released, the held folder's file counts again: 10 + 5 + 3.
  EXPECT_EQ(measured(tmp.path()), 18u);
}

struct ReachCase {
  int code;
  bool skipped;
};

// What a walk leaves out (a folder gone, closed, held or on a drive that is
// not ready) and what makes its total wrong (no memory, no handles).
constexpr ReachCase kReach[] = {
    {ERROR_FILE_NOT_FOUND, true},
    {ERROR_PATH_NOT_FOUND, true},
    {ERROR_ACCESS_DENIED, true},
    {ERROR_SHARING_VIOLATION, true},
    {ERROR_NOT_READY, true},
    {ERROR_BAD_NETPATH, true},
    {ERROR_NETWORK_ACCESS_DENIED, true},
    {ERROR_BAD_NET_NAME, true},
    {ERROR_DELETE_PENDING, true},
    {ERROR_DIRECTORY, true},
    {ERROR_CANT_ACCESS_FILE, true},
    {362, true},
    {ERROR_NOT_ENOUGH_MEMORY, false},
    {ERROR_OUTOFMEMORY, false},
    {ERROR_TOO_MANY_OPEN_FILES, false},
    {ERROR_NO_SYSTEM_RESOURCES, false},
    {ERROR_NO_UNICODE_TRANSLATION, false},
};

// Each code must be sorted exactly as the table says.
TEST(WindowsFolderSize, WhatIsOutOfReachIsLeftOutAndALackOfResourcesIsNot) {
  for (const ReachCase& c : kReach) EXPECT_EQ(platform::is_out_of_reach({c.code}), c.skipped) << c.code;
}

TEST(WindowsSearch, FindsRankedHitsAndSkipsTheBulkyFolders) {
  Scratch tmp;
  write_file(tmp / "README.md", "12");
  write_file(tmp / "readme", "");
  testing::make_folder(tmp / "node_modules");
  write_file(tmp / "node_modules\\readme", "");
  testing::make_folder(tmp / "docs");
  write_file(tmp / "docs\\Readme.TXT", "abc");
  // The readme file under node_modules must not appear among the hits.
  search::SearchResult result = search::search(tmp.path(), "readme", 60);
  ASSERT_EQ(result.hits.size(), 3u);
  // As the expected order shows, the exact name ranks first, then the name with an extension, then
  // the deeper match, with case ignored throughout.
  EXPECT_EQ(result.hits[0].path, tmp / "readme");
  EXPECT_EQ(result.hits[1].path, tmp / "README.md");
  EXPECT_EQ(result.hits[1].size, 2u);
  EXPECT_EQ(result.hits[2].path, tmp / "docs\\Readme.TXT");
  EXPECT_EQ(result.hits[2].ext, "txt");
  // The count covers README.md, readme, node_modules, docs and docs\Readme.TXT.
  EXPECT_EQ(result.scanned, 5u);  // node_modules counts, its contents do not
  EXPECT_FALSE(result.truncated);

  // The extension filter ignores case and matches only the .md file.
  search::SearchResult md = search::search(tmp.path(), "ext:MD", 60);
  ASSERT_EQ(md.hits.size(), 1u);
  EXPECT_EQ(md.hits[0].name, "README.md");
  // A missing root scans nothing and returns no hits.
  EXPECT_EQ(search::search(tmp / "absent", "readme", 60).scanned, 0u);
}

}  // namespace
}  // namespace quarn
