// Starting programs on Windows: the argument quoting against the system's
// own parser, children without a console window, their output and exit
// codes, and the command interpreter never running what a path holds.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/platform/desktop.h"
#include "core/platform/launch.h"
#include "core/platform/process.h"
#include "core/platform/win32/command_line.h"
#include "core/platform/win32/wide.h"
#include "tests/shared/argument_lists.h"
#include "tests/windows/scratch.h"
#include "tests/windows/standins.h"
#include "tests/windows/wine.h"

namespace quarn {
namespace {

using platform::win32::narrow;
using platform::win32::widen;
using testing::Scratch;
using testing::StandIns;

TEST(WindowsQuoting, CommandLineToArgvWGivesBackEveryArgument) {
  for (const auto& args : testing::argument_lists()) {
    const std::wstring line = platform::win32::command_line(L"C:\\Program Files\\x.exe", args);
    int count = 0;
    wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    std::vector<std::string> back;
    for (int i = 1; i < count; ++i) back.push_back(narrow(parsed[i]));
    EXPECT_EQ(narrow(parsed[0]), "C:\\Program Files\\x.exe");
    LocalFree(parsed);
    EXPECT_EQ(back, args) << narrow(line);
  }
}

TEST(WindowsQuoting, AChildReceivesEveryArgumentUnchanged) {
  Scratch tmp;
  StandIns programs(tmp, {"echoer"});
  for (const auto& args : testing::argument_lists()) {
    platform::RunRequest request{"echoer", {"print-args"}};
    request.args.insert(request.args.end(), args.begin(), args.end());
    auto run = platform::run_program(request);
    ASSERT_TRUE(run.ok()) << run.error().message();
    std::string expected;
    for (const std::string& a : args) expected += a + "\n";
    EXPECT_EQ(run->out, expected);
  }
}

TEST(WindowsProcess, ExitCodesAndBothStreamsComeBack) {
  Scratch tmp;
  StandIns programs(tmp, {"child"});
  for (int code : {0, 1, 3, 255, 1000}) {
    auto run = platform::run_program({"child", {"exit", std::to_string(code)}, true});
    ASSERT_TRUE(run.ok()) << run.error().message();
    EXPECT_EQ(run->exit_code, code);
    EXPECT_EQ(run->out, "to out");
    EXPECT_EQ(run->err, "to err");
  }
  auto quiet = platform::run_program({"child", {"exit", "0"}, false});
  ASSERT_TRUE(quiet.ok());
  EXPECT_EQ(quiet->err, "");  // not captured: the null device took it
}

TEST(WindowsProcess, CmdChildrenRunWithoutAConsoleWindowAndGiveTheirExitCodes) {
  for (int code : {0, 2, 7}) {
    auto run = platform::run_program({"cmd", {"/C", "echo", "out", "&", "exit", std::to_string(code)}});
    ASSERT_TRUE(run.ok()) << run.error().message();
    EXPECT_EQ(run->exit_code, code);
    EXPECT_EQ(run->out.substr(0, 3), "out");
  }
  Scratch tmp;
  StandIns programs(tmp, {"child"});
  auto run = platform::run_program({"child", {"console"}});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->out, "none");
}

TEST(WindowsProcess, BothPipesFullAtOnceNeverStall) {
  Scratch tmp;
  StandIns programs(tmp, {"child"});
  auto run = platform::run_program({"child", {"flood", "1000000"}, true});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->out.size(), 1000000u);
  EXPECT_EQ(run->err.size(), 1000000u);
}

TEST(WindowsProcess, AMissingProgramIsProgramNotFound) {
  // By name through the search, by a path that is not there, and the
  // command interpreter's own search: each says "program not found", not
  // the file system's text for a missing file.
  auto run = platform::run_program({"no-such-program-here", {}});
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error().message(), "program not found");
  auto by_path = platform::run_program({"C:\\nowhere\\no-such-program.exe", {}});
  ASSERT_FALSE(by_path.ok());
  EXPECT_EQ(by_path.error().message(), "program not found");
  auto launch = platform::launch_detached({"no-such-program-here", {}});
  ASSERT_FALSE(launch.ok());
  EXPECT_EQ(launch.error().message(), "program not found");
  // A folder that cannot be entered is another failure, with the system's text.
  Scratch tmp;
  StandIns programs(tmp, {"child"});
  auto folder = platform::run_program({"child", {"exit", "0"}, false, tmp / "absent"});
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.error().message(), "program not found");
  EXPECT_NE(folder.error().message().find("(os error "), std::string::npos) << folder.error().message();
}

// Whether the process `pid` has ended (or was never there).
bool ended(unsigned long pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return true;
  const bool gone = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
  CloseHandle(process);
  return gone;
}

// The id the stand-in printed for the child it started.
unsigned long holder_id(const std::string& out) {
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return std::stoul(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}

TEST(WindowsProcess, TheTimeLimitEndsAChildOfTheProgramThatHoldsItsOutput) {
  Scratch tmp;
  StandIns programs(tmp, {"child"});
  // The program ends at once, its own child holds the pipe for ever: the
  // run ends at the limit with the program's exit code, the child ended.
  platform::RunRequest request{"child", {"spawn-holder", "exit"}};
  request.time_limit = std::chrono::milliseconds(1500);
  auto run = platform::run_program(request);
  ASSERT_TRUE(run.ok()) << run.error().message();
  EXPECT_FALSE(run->timed_out);
  EXPECT_EQ(run->exit_code, 0);
  const unsigned long first = holder_id(run->out);
  ASSERT_NE(first, 0u) << run->out;
  EXPECT_TRUE(ended(first));

  // Both hang: the run times out and neither is left running.
  request.args = {"spawn-holder", "hang"};
  auto hung = platform::run_program(request);
  ASSERT_TRUE(hung.ok()) << hung.error().message();
  EXPECT_TRUE(hung->timed_out);
  EXPECT_EQ(hung->exit_code, -1);
  const unsigned long second = holder_id(hung->out);
  ASSERT_NE(second, 0u) << hung->out;
  EXPECT_TRUE(ended(second));
}

TEST(WindowsProcess, TheEnvironmentGetsTheRequestsValuesOverOurs) {
  auto run =
      platform::run_program({"cmd", {"/C", "echo", "%QUARN_ONE%-%Path%"}, false, "", {"QUARN_ONE=1", "PATH=C:\\only"}});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->out, "1-C:\\only\r\n");
}

TEST(WindowsProcess, TheSearchNeverTakesAProgramFromTheCurrentFolder) {
  Scratch tmp;
  CopyFileW(widen(QUARN_STANDIN).c_str(), widen(tmp / "planted.exe").c_str(), FALSE);
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(widen(tmp.path()).c_str());
  const std::string found = platform::find_on_path("planted");
  SetCurrentDirectoryW(old);
  EXPECT_EQ(found, "");
  EXPECT_NE(platform::find_on_path("cmd"), "");
}

// Paths that would run a command if the interpreter read them as written.
const char* const kHostilePaths[] = {
    "a&echo pwned>marker.txt",       "b|echo pwned>marker.txt",    "c^&echo pwned>marker.txt",
    "d%PATH%&echo pwned>marker.txt", "e!x!&echo pwned>marker.txt", "f (1)&echo pwned>marker.txt",
    "g<x>&echo pwned>marker.txt",
};

// Launches `paths` through a launcher script one by one; answers what the
// script received for each, and whether any of them ran the command.
struct Received {
  std::vector<std::string> arguments;
  bool ran_a_command = false;
};

Received through_launcher(const std::vector<std::string>& paths) {
  Scratch tmp;
  StandIns programs(tmp, {});
  // An editor's launcher as editors install it: a batch file that passes
  // its arguments on as it got them (quoted). This one logs its first.
  testing::write_file(programs.folder() + "\\code.cmd", "@echo off\r\n>>\"%QUARN_STANDIN_LOG%\" echo code\t%1\r\n");
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(widen(tmp.path()).c_str());
  size_t launched = 0;
  std::vector<std::vector<std::string>> starts;
  for (const std::string& path : paths) {
    platform::LaunchFailure failure = platform::run_launcher("code", {path});
    EXPECT_FALSE(failure.has_value()) << *failure;
    // One at a time: the launchers would otherwise race for the log.
    starts = programs.starts(++launched, 60000);
  }
  SetCurrentDirectoryW(old);
  Received received;
  received.ran_a_command = testing::exists(tmp / "marker.txt");
  for (const auto& start : starts) received.arguments.push_back(start.size() > 1 ? start[1] : "");
  return received;
}

// What a batch file's %1 holds for an argument: the argument in quotes.
std::string as_batch_argument(const std::string& path) { return "\"" + path + "\""; }

TEST(WindowsCmd, ALaunchersArgumentsNeverRunACommand) {
  std::vector<std::string> paths;
  for (const char* p : kHostilePaths) paths.push_back("C:\\w\\" + std::string(p));
  Received received = through_launcher(paths);
  EXPECT_FALSE(received.ran_a_command) << "a path ran a command";
  ASSERT_EQ(received.arguments.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    // Wine's interpreter expands %VAR% even where it is escaped; no command runs either way.
    if (testing::under_wine() && paths[i].find('%') != std::string::npos) continue;
    EXPECT_EQ(received.arguments[i], as_batch_argument(paths[i]));
  }
}

TEST(WindowsCmd, WithoutTheEscapesThePlainQuotingWouldRunThePathsCommand) {
  // The control: a path without spaces is passed unquoted by the plain
  // argument quoting, and the interpreter runs what follows its "&".
  Scratch tmp;
  StandIns programs(tmp, {});
  testing::write_file(programs.folder() + "\\code.cmd", "@exit /b 0\r\n");
  const std::string path = "C:\\w\\a&echo.>" + (tmp / "marker.txt");
  auto plain = platform::run_program({"cmd", {"/C", "code", path}});
  ASSERT_TRUE(plain.ok());
  EXPECT_TRUE(testing::exists(tmp / "marker.txt")) << "the control did not run the path's command";
  testing::remove_all(tmp / "marker.txt");

  Received escaped = through_launcher({path});
  EXPECT_FALSE(testing::exists(tmp / "marker.txt"));
  EXPECT_EQ(escaped.arguments, std::vector<std::string>{as_batch_argument(path)});
}

TEST(WindowsCmd, PercentSignsReachTheLauncherUnexpanded) {
  SKIP_UNDER_WINE("its command interpreter expands %VAR% after removing the escape, where Windows' does not");
  const std::vector<std::string> paths{"C:\\w\\%PATH%", "C:\\w\\100%", "C:\\w\\%%x"};
  Received received = through_launcher(paths);
  ASSERT_EQ(received.arguments.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(received.arguments[i], as_batch_argument(paths[i]));
}

TEST(WindowsCmd, WhatNoEscapingCarriesIsRefusedBeforeAnythingStarts) {
  for (const char* arg : {"a\"&calc", "line\r\nbreak"}) {
    platform::LaunchFailure failure = platform::run_launcher("code", {arg});
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("(os error 87)"), std::string::npos) << *failure;
  }
}

TEST(WindowsCmd, TheEscapedLineIsTheInterpretersOnly) {
  auto line = platform::win32::cmd_command_line(L"cmd", {"code", "C:\\a b&c"});
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(narrow(*line), "cmd /C code ^\"C:\\a b^&c^\"");
}

TEST(WindowsProcess, ATimeLimitEndsTheProgramAndKeepsWhatItPrinted) {
  Scratch tmp;
  StandIns programs(tmp, {"child"});
  platform::RunRequest request{"child", {"hang"}};
  request.time_limit = std::chrono::milliseconds(500);
  auto run = platform::run_program(request);
  ASSERT_TRUE(run.ok()) << run.error().message();
  EXPECT_TRUE(run->timed_out);
  EXPECT_EQ(run->exit_code, -1);
  EXPECT_EQ(run->out, "started\n");

  request.args = {"exit", "4"};
  request.time_limit = std::chrono::seconds(60);
  auto within = platform::run_program(request);
  ASSERT_TRUE(within.ok()) << within.error().message();
  EXPECT_FALSE(within->timed_out);
  EXPECT_EQ(within->exit_code, 4);
}

}  // namespace
}  // namespace quarn
