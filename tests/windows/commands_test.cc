// The commands that reach outside the file listing on Windows: places from
// USERPROFILE and the drives, the openers and their programs (stand-ins that
// log how they were started), the git probe through a stand-in git, the
// Recycle Bin and the file operations.
#include <windows.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/fs/file_ops.h"
#include "core/fs/places.h"
#include "core/openers/openers.h"
#include "core/platform/file_ops.h"
#include "core/platform/win32/shell_errors.h"
#include "core/platform/win32/wide.h"
#include "core/projects/git_probe.h"
#include "core/ssh/ssh.h"
#include "tests/windows/scratch.h"
#include "tests/windows/standins.h"
#include "tests/windows/wine.h"

namespace quarn {
namespace {

using platform::win32::widen;
using testing::Scratch;
using testing::StandIns;

// Sets a variable for the case (nullptr removes it) and restores it after.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const char* value) : name_(name) {
    wchar_t old[32768];
    const DWORD n = GetEnvironmentVariableW(name, old, 32768);
    had_ = n > 0 && n < 32768;
    if (had_) old_.assign(old, n);
    SetEnvironmentVariableW(name, value ? widen(value).c_str() : nullptr);
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::wstring old_;
  bool had_ = false;
};

std::vector<std::string> place_texts(const std::vector<fs::Place>& places) {
  std::vector<std::string> out;
  for (const fs::Place& p : places) out.push_back(p.name + "|" + p.path + "|" + std::string(p.kind));
  return out;
}

TEST(WindowsPlaces, HomeTheUserFoldersThatExistThenTheDrives) {
  Scratch tmp;
  const std::string home = tmp / "ana";
  testing::make_folder(home);
  testing::make_folder(home + "\\Desktop");
  testing::make_folder(home + "\\Documents");
  testing::make_folder(home + "\\Music");
  testing::write_file(home + "\\Pictures", "a file of that name counts");
  ScopedVariable profile(L"USERPROFILE", home.c_str());
  const std::vector<std::string> got = place_texts(fs::places());
  const std::vector<std::string> want{"Home|" + home + "|home", "Desktop|" + home + "\\Desktop|desktop",
                                      "Documents|" + home + "\\Documents|documents",
                                      "Pictures|" + home + "\\Pictures|pictures"};
  ASSERT_GT(got.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + want.size()), want);
  // Then the drives, in letter order, each "X:" at "X:\"; C: is always there.
  std::vector<std::string> drives(got.begin() + want.size(), got.end());
  EXPECT_NE(std::find(drives.begin(), drives.end(), "C:|C:\\|drive"), drives.end());
  EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
  for (const std::string& d : drives) EXPECT_EQ(d.substr(1, 5), ":|" + d.substr(0, 1) + ":\\") << d;
}

TEST(WindowsPlaces, WithoutAProfileOnlyDrivesAndAMissingProfileIsStillHome) {
  {
    ScopedVariable profile(L"USERPROFILE", nullptr);
    for (const fs::Place& p : fs::places()) EXPECT_EQ(p.kind, "drive") << p.name;
  }
  Scratch tmp;
  ScopedVariable profile(L"USERPROFILE", (tmp / "gone").c_str());
  auto got = fs::places();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].path, tmp / "gone");
  EXPECT_EQ(got[0].kind, "home");
  EXPECT_EQ(got[1].kind, "drive");
}

TEST(WindowsOpeners, TheEditorsInstalledUnderLocalAppDataAreOffered) {
  Scratch tmp;
  ScopedVariable local(L"LOCALAPPDATA", tmp.path().c_str());
  auto ids = [] {
    std::string out;
    for (const auto& o : openers::openers()) out += std::string(o.id) + " ";
    return out;
  };
  EXPECT_EQ(ids(), "vscode terminal explorer ");
  testing::make_folder(tmp / "Programs");
  testing::make_folder(tmp / "Programs\\t3code");
  testing::write_file(tmp / "Programs\\t3code\\Uninstall T3 Code.exe", "");  // does not begin with the name
  EXPECT_EQ(ids(), "vscode terminal explorer ");
  testing::make_folder(tmp / "Programs\\antigravity");
  testing::write_file(tmp / "Programs\\antigravity\\Antigravity.exe", "");
  CopyFileW(widen(QUARN_STANDIN).c_str(), widen(tmp / "Programs\\t3code\\T3 Code.exe").c_str(), FALSE);
  EXPECT_EQ(ids(), "vscode t3code antigravity terminal explorer ");

  StandIns log(tmp, {});
  Scratch work;
  testing::write_file(work / "notes.txt", "");
  EXPECT_TRUE(openers::open_in("t3code", work / "notes.txt").ok());
  auto starts = log.starts(1, 60000);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (std::vector<std::string>{"t3 code", work.path()}));
}

TEST(WindowsOpeners, FileExplorerShowsAFileSelectedAndOpensAFolder) {
  Scratch tmp;
  StandIns log(tmp, {});
  testing::write_file(tmp / "file.txt", "");
  ASSERT_TRUE(openers::open_in("explorer", tmp / "file.txt").ok());
  ASSERT_EQ(log.starts(1, 60000).size(), 1u);
  ASSERT_TRUE(openers::open_in("explorer", tmp.path()).ok());
  ASSERT_EQ(log.starts(2, 60000).size(), 2u);
  ASSERT_TRUE(openers::open_in("default", tmp / "file.txt").ok());
  auto starts = log.starts(3, 60000);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0], (std::vector<std::string>{"explorer", "/select," + (tmp / "file.txt")}));
  EXPECT_EQ(starts[1], (std::vector<std::string>{"explorer", tmp.path()}));
  EXPECT_EQ(starts[2], (std::vector<std::string>{"explorer", tmp / "file.txt"}));
  EXPECT_EQ(openers::open_in("VSCode", tmp.path()).error().message, "Unknown opener VSCode");
}

TEST(WindowsOpeners, TheTerminalOpensInTheFolderOfAFileThroughWindowsTerminal) {
  Scratch tmp;
  StandIns log(tmp, {"wt"});
  testing::make_folder(tmp / "a;b");
  testing::write_file(tmp / "a;b\\f.txt", "");
  ASSERT_TRUE(openers::open_in("terminal", tmp / "a;b\\f.txt").ok());
  auto starts = log.starts(1, 60000);
  ASSERT_EQ(starts.size(), 1u);
  // Windows Terminal would split its command line at a bare ";".
  EXPECT_EQ(starts[0], (std::vector<std::string>{"wt", "-d", tmp / "a\\;b"}));
}

TEST(WindowsOpeners, WithoutWindowsTerminalPowerShellStartsInTheFolder) {
  Scratch tmp;
  StandIns log(tmp, {"powershell"});
  const std::string folder = tmp / "O'Brien";
  testing::make_folder(folder);
  ASSERT_TRUE(openers::open_in("terminal", folder).ok());
  auto starts = log.starts(1, 60000);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (std::vector<std::string>{"powershell", "-NoExit", "-Command",
                                                 "Set-Location -LiteralPath '" + tmp.path() + "\\O''Brien'"}));
}

TEST(WindowsOpeners, ARemoteTerminalRunsSshInWindowsTerminal) {
  Scratch tmp;
  StandIns log(tmp, {"wt"});
  ASSERT_TRUE(ssh::ssh_open("terminal", "web", "/srv/it's").ok());
  auto starts = log.starts(1, 60000);
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_GE(starts[0].size(), 4u);
  EXPECT_EQ(starts[0][0], "wt");
  EXPECT_EQ(starts[0][1], "ssh");
  EXPECT_EQ(starts[0].back(), "cd -- '/srv/it'\\''s' && exec $SHELL -l");
}

TEST(WindowsGitProbe, AsksGitThroughTheSearchPathAndReadsItsAnswers) {
  Scratch tmp;
  StandIns log(tmp, {"git"});
  const std::string repo = tmp / "my repo";
  testing::make_folder(repo);
  testing::make_folder(repo + "\\.git");
  testing::write_file(repo + "\\package.json", "{}");
  projects::ProjectInfo info = projects::probe_folder(repo);
  EXPECT_EQ(info.kind.value_or(""), "Node");
  EXPECT_TRUE(info.git);
  EXPECT_EQ(info.branch.value_or(""), "feature/x");
  EXPECT_EQ(info.dirty, 3u);
  EXPECT_EQ(info.last_commit.value_or(0), 1700000000.0);
  EXPECT_EQ(info.remote.value_or(""), "https://example.invalid/r.git");
  EXPECT_EQ(info.ahead, 2u);
  EXPECT_EQ(info.behind, 1u);
  auto starts = log.starts();
  // Status (with the branch and the counts), the last commit, the remote and
  // the index's submodules; a .git folder without a config defines no filter
  // driver, so git is not asked for them.
  ASSERT_EQ(starts.size(), 4u);
  for (const auto& start : starts) {
    auto at = std::find(start.begin(), start.end(), "-C");
    ASSERT_NE(at, start.end());
    ASSERT_NE(at + 1, start.end());
    EXPECT_EQ(*(at + 1), repo);  // the folder with its space is one argument
    EXPECT_NE(std::find(start.begin(), at, "safe.directory=*"), at);
  }
  projects::ProjectInfo plain = projects::probe_folder(tmp / "absent");
  EXPECT_FALSE(plain.git);
  EXPECT_EQ(log.starts().size(), 4u);  // no git for a folder without .git
}

TEST(WindowsTrash, RecycledItemsLeaveTheirFolder) {
  Scratch tmp;
  testing::write_file(tmp / "a.txt", "a");
  testing::make_folder(tmp / "dir");
  testing::write_file(tmp / "dir\\b.txt", "b");
  auto done = fs::trash_paths({tmp / "a.txt", tmp / "dir"});
  ASSERT_TRUE(done.ok()) << done.error().message;
  EXPECT_FALSE(testing::exists(tmp / "a.txt"));
  EXPECT_FALSE(testing::exists(tmp / "dir"));
  auto missing = fs::trash_paths({tmp / "absent.txt"});
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().message.empty());
}

struct ShellCase {
  int code;
  const char* sentence;
};

// The shell's own codes read as its own, the others as the system's. Taken
// for system codes they would tell of other errors: 0x7C is
// ERROR_INVALID_LEVEL ("The system call level is not correct"), 0x75
// ERROR_INVALID_CATEGORY, 0x78 ERROR_CALL_NOT_IMPLEMENTED.
constexpr ShellCase kShellCodes[] = {
    {0x74, "A drive's root folder cannot be moved, renamed or deleted (shell error 0x74)"},
    {0x75, "The operation was cancelled (shell error 0x75)"},
    {0x78, "Access to the source is denied (shell error 0x78)"},
    {0x79, "The path is too long (shell error 0x79)"},
    {0x7C, "The path is not valid, or the item is not there (shell error 0x7C)"},
    {0x402, "An unknown error occurred; a path is probably not valid (shell error 0x402)"},
    {0x10000, "An unknown error occurred at the destination (shell error 0x10000)"},
};

TEST(WindowsTrash, TheShellsOwnCodesReadAsItsOwnAndTheRestAsTheSystems) {
  for (const ShellCase& c : kShellCodes) EXPECT_EQ(platform::win32::shell_operation_failure(c.code), c.sentence);
  for (int code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    EXPECT_EQ(platform::win32::shell_operation_failure(code), platform::OsError{code}.message());
  }
}

TEST(WindowsTrash, AMissingItemFailsWithASentenceNotAnotherErrorsText) {
  Scratch tmp;
  auto missing = fs::trash_paths({tmp / "absent.txt"});
  ASSERT_FALSE(missing.ok());
  const std::string& text = missing.error().message;
  // Whichever call recycled, the sentence names what happened: an item not
  // there, never "(os error 124)" ("The system call level is not correct"),
  // which is what the shell's 0x7C reads as when taken for a system code.
  EXPECT_EQ(text.find("(os error 124)"), std::string::npos) << text;
  EXPECT_EQ(text.find("(os error 117)"), std::string::npos) << text;
  EXPECT_FALSE(text.empty());
  // Wine's shell answers a missing item with an aborted operation instead.
  if (!testing::under_wine()) {
    EXPECT_TRUE(text.find("not there") != std::string::npos || text.find("(os error 2)") != std::string::npos ||
                text.find("(os error 3)") != std::string::npos)
        << text;
  }
}

TEST(WindowsTrash, TheRecycleBinIsReachedThroughIFileOperation) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IFileOperation* operation = nullptr;
  const HRESULT hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation));
  bool implemented = SUCCEEDED(hr);
  if (operation) {
    // Wine has the class but no operations behind it.
    implemented = operation->PerformOperations() != E_NOTIMPL;
    operation->Release();
  }
  CoUninitialize();
  if (!implemented) SKIP_UNDER_WINE("it has no working IFileOperation; the shell's SHFileOperationW recycles there");
  EXPECT_TRUE(implemented);
}

TEST(WindowsFileOps, CopiesTakeAFreeNameAndKeepAttributes) {
  Scratch tmp;
  testing::write_file(tmp / "a.txt", "abc");
  testing::add_attributes(tmp / "a.txt", FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(fs::transfer({tmp / "a.txt"}, tmp.path(), false).value(), 1u);
  EXPECT_EQ(fs::transfer({tmp / "a.txt"}, tmp.path(), false).value(), 1u);
  EXPECT_EQ(testing::read_file(tmp / "a (2).txt"), "abc");
  EXPECT_EQ(testing::read_file(tmp / "a (3).txt"), "abc");
  EXPECT_TRUE(GetFileAttributesW(widen(tmp / "a (2).txt").c_str()) & FILE_ATTRIBUTE_HIDDEN);

  testing::make_folder(tmp / "proj");
  testing::make_folder(tmp / "proj\\src");
  testing::write_file(tmp / "proj\\src\\m.c", "int");
  EXPECT_EQ(fs::transfer({tmp / "proj"}, tmp / "proj\\src", true).error().message, "Can't put proj inside itself");
  EXPECT_EQ(fs::transfer({"C:\\"}, tmp.path(), false).error().message, "Bad path");
  testing::make_folder(tmp / "dest");
  EXPECT_EQ(fs::transfer({tmp / "proj", tmp / "x"}, tmp / "dest", true).ok(), false);  // the second is missing
  EXPECT_EQ(testing::read_file(tmp / "dest\\proj\\src\\m.c"), "int");
  EXPECT_FALSE(testing::exists(tmp / "proj"));
  EXPECT_EQ(fs::transfer({tmp / "dest\\proj"}, tmp / "dest", true).value(), 0u);  // already there
}

TEST(WindowsFileOps, RenameAndNewFolderAnswerWithTheSystemsTexts) {
  Scratch tmp;
  testing::write_file(tmp / "a.txt", "");
  testing::write_file(tmp / "b.txt", "");
  EXPECT_EQ(fs::rename_path(tmp / "a.txt", "b.txt").error().message, "b.txt already exists");
  EXPECT_EQ(fs::rename_path(tmp / "a.txt", "c:d").error().message, "A name can't contain \\ / : * ? \" < > |");
  EXPECT_EQ(fs::rename_path("C:\\", "x").error().message, "No parent folder");
  EXPECT_EQ(fs::rename_path(tmp / "a.txt", "c.txt").value(), tmp / "c.txt");
  EXPECT_TRUE(testing::exists(tmp / "c.txt"));

  EXPECT_EQ(fs::make_dir(tmp.path(), "new").value(), tmp / "new");
  auto again = fs::make_dir(tmp.path(), "new");
  ASSERT_FALSE(again.ok());
  EXPECT_NE(again.error().message.find("(os error 183)"), std::string::npos) << again.error().message;
  auto star = fs::make_dir(tmp.path(), "a*b");
  ASSERT_FALSE(star.ok());
  EXPECT_NE(star.error().message.find("(os error 123)"), std::string::npos) << star.error().message;
}

TEST(WindowsFileOps, TheDownloadsStagingFolderIsHiddenFromExplorer) {
  // ssh_download stages its copy in a folder made this way, inside the
  // user's Downloads.
  Scratch tmp;
  ASSERT_TRUE(platform::create_hidden_dir(tmp / ".quarn-download").ok());
  const DWORD attributes = GetFileAttributesW(widen(tmp / ".quarn-download").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  // Like create_dir, it never takes a name that is there.
  auto again = platform::create_hidden_dir(tmp / ".quarn-download");
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(platform::is_already_exists(again.error()));
}

}  // namespace
}  // namespace quarn
