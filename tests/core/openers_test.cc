// openers, open_in and the detached launch, with small recording programs
// on PATH in place of the editors and terminals: what each target starts,
// with which arguments and in which folder; that a launched program starts
// clean (null streams, own session, none of our descriptors, default
// signals) and is reaped; and the failure texts. The desktop's handlers
// (GIO and the file manager on the session bus) read their settings once
// per process, so those cases run this program again as a helper with its
// own environment, against a desktop entry of a recording program and a
// private session bus.
#include <fcntl.h>
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/host_services.h"
#include "core/commands/reply.h"
#include "core/commands/table.h"
#include "core/openers/openers.h"
#include "core/platform/dir.h"
#include "core/platform/environment.h"
#include "core/platform/launch.h"
#include "core/platform/resources.h"
#include "tests/support/daemon.h"
#include "tests/support/fake_programs.h"
#include "tests/support/fixtures.h"

// The process environment, copied by run_in_helper as the base for the helper's own environment.
extern char** environ;

namespace quarn {
namespace {

using quarn::testing::FakePrograms;
using quarn::testing::make_dirs;
using quarn::testing::make_symlink;
using quarn::testing::reaped;
using quarn::testing::Record;
using quarn::testing::ScopedEnv;
using quarn::testing::TempDir;
using quarn::testing::write_file;
using ::testing::ElementsAre;
using ::testing::Not;

// Cases print as their names, so the names of the tests stay the same from
// one listing to the next.
template <class Case>
requires requires(const Case& c) { c.name; }
// googletest prints parameter values with PrintTo; the requires clause limits this overload to
// case structs that have a name member.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Carries the helper's request as JSON; when it is set, this program acts as the helper instead of
// running tests.
constexpr const char* kHelperVariable = "QUARN_OPENERS_HELPER";

// In the helper: set the variables "own" names for its own processes, as a
// host does at start, run the one command it was given through the command
// table, print the reply's envelope and leave before the test runner starts.
const bool kIsHelper = [] {
  // Runs during static initialization, before main and the test runner. When the variable is
  // absent this is a normal test run and nothing else happens here.
  const char* request = std::getenv(kHelperVariable);
  if (!request) return false;
  // The request has cmd and args, and optionally own (variables to set for the helper's own
  // processes) and started_with (a soft open-file limit).
  auto call = nlohmann::json::parse(request);
  if (call.contains("started_with")) {
    // Start as a host does, from this soft limit of open files.
    struct rlimit limit;
    // Only the soft limit is changed, to the requested value, with the hard limit kept;
    // raise_open_file_limit then raises it the way a host does at start.
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = call["started_with"].get<rlim_t>();
    setrlimit(RLIMIT_NOFILE, &limit);
    platform::raise_open_file_limit();
  }
  const nlohmann::json own = call.value("own", nlohmann::json::object());
  for (const auto& [name, value] : own.items()) {
    platform::set_for_own_processes(name, value.get<std::string>());
  }
  const std::string name = call["cmd"].get<std::string>();
  std::string text;
  // Service operations are looked up first and run against unavailable_services(); any other name
  // goes through the command table.
  if (const ServiceOperation* operation = find_service_operation(name)) {
    text = envelope(operation->run(unavailable_services(), call["args"]));
  } else {
    text = envelope(find_command(command_table(), name)->run(call["args"]));
  }
  // Writes only the envelope to stdout. std::_Exit then ends the process without atexit handlers
  // or static destructors, so the test runner never starts in the helper and the parent reads
  // nothing but the reply.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}();

// PATH holds only the fake programs, and no $TERMINAL of the machine's own
// gets in the way.
struct OnlyFakes {
  // PATH points only at the fake programs' folder, so any lookup finds a recorder or nothing, and
  // TERMINAL is given no value.
  explicit OnlyFakes(const FakePrograms& fakes) : path("PATH", fakes.bin()), terminal("TERMINAL", std::nullopt) {}
  ScopedEnv path;
  ScopedEnv terminal;
};

// ---------------------------------------------------------------- openers

struct OpenersCase {
  // Used as the test's name.
  const char* name;
  std::vector<std::string> programs;  // recorders on PATH
  std::string reply;
};

class OpenersList : public ::testing::TestWithParam<OpenersCase> {};

// The reply lists the first editor, then any optional editors found on PATH, then the terminal and
// file-manager entries.
TEST_P(OpenersList, OffersTheEditorsFoundOnPath) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  for (const std::string& program : GetParam().programs) fakes.add(program);
  OnlyFakes env(fakes);
  Reply reply = to_reply(openers::openers());
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.text, GetParam().reply);
}

const std::string kVscode = R"({"id":"vscode","label":"VS Code"})";
const std::string kT3code = R"({"id":"t3code","label":"T3 Code"})";
const std::string kAntigravity = R"({"id":"antigravity","label":"Antigravity"})";
// The terminal and file-manager records close every list, after the editors.
const std::string kAlways = R"({"id":"terminal","label":"Terminal"},{"id":"explorer","label":"Files"})";

// The first editor is listed in every row, whether or not its program is on PATH. The other two
// appear only when their exact, case-sensitive program names are found, in a fixed order whatever
// order they were added in.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenersList,
    ::testing::Values(
        OpenersCase{"NeitherEditor", {"code"}, "[" + kVscode + "," + kAlways + "]"},
        OpenersCase{"T3CodeOnly", {"t3code"}, "[" + kVscode + "," + kT3code + "," + kAlways + "]"},
        OpenersCase{"AntigravityOnly", {"antigravity"}, "[" + kVscode + "," + kAntigravity + "," + kAlways + "]"},
        OpenersCase{"Both",
                    {"antigravity", "t3code"},
                    "[" + kVscode + "," + kT3code + "," + kAntigravity + "," + kAlways + "]"},
        OpenersCase{"OtherCaseIsAnotherProgram", {"T3code", "Antigravity"}, "[" + kVscode + "," + kAlways + "]"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with the right name but mode 0644 is not executable, so it does not count as installed.
TEST(Openers, AFileThatIsNotExecutableIsNoProgram) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  fakes.add_file("t3code", "#!/bin/sh\n", 0644);
  OnlyFakes env(fakes);
  EXPECT_EQ(to_reply(openers::openers()).text, "[" + kVscode + "," + kAlways + "]");
}

// ---------------------------------------------------------------- folder of a path

TEST(FolderOf, IsTheFolderItselfOrTheParent) {
  // An existing folder is its own folder, a file or a missing path gives its parent, a link to a
  // folder counts as that folder, and "/" stays "/".
  TempDir tmp;
  make_dirs(tmp / "dir/sub");
  write_file(tmp / "dir/file.txt", "x");
  make_symlink(tmp / "dir/sub", tmp / "dir/link");
  EXPECT_EQ(openers::folder_of(tmp / "dir/sub"), tmp / "dir/sub");
  EXPECT_EQ(openers::folder_of(tmp / "dir/file.txt"), tmp / "dir");
  EXPECT_EQ(openers::folder_of(tmp / "dir/missing.txt"), tmp / "dir");
  EXPECT_EQ(openers::folder_of(tmp / "dir/link"), tmp / "dir/link");  // a link to a folder is that folder
  EXPECT_EQ(openers::folder_of("/"), "/");
}

// ---------------------------------------------------------------- open_in's launches

struct LaunchCase {
  const char* name;
  std::string target;
  std::string path;               // relative to the test's folder, which holds dir/ and dir/file.txt
  std::string program;            // the recorder expected to run
  std::vector<std::string> args;  // relative to the test's folder where they start with "@"
  std::string cwd;                // "" when the case does not care
};

class OpenInLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(OpenInLaunch, StartsTheProgramWithItsArguments) {
  TempDir tmp;
  make_dirs(tmp / "dir/it's a folder");
  write_file(tmp / "dir/file.txt", "x");
  FakePrograms fakes(tmp);
  for (const char* program : {"code", "t3code", "antigravity", "xterm"}) fakes.add(program);
  OnlyFakes env(fakes);
  // rfind("@", 0) == 0 tests for an "@" prefix; such arguments become paths under the test's
  // folder, and all others are kept as given.
  auto resolve = [&](const std::string& arg) { return arg.rfind("@", 0) == 0 ? tmp / arg.substr(1) : arg; };

  // A successful open answers null once the program has been started, without waiting for it to
  // finish.
  Reply reply = to_reply(openers::open_in(GetParam().target, tmp / GetParam().path));
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, "null");
  // Waits for the named recorder's record of the arguments, working folder and pid it started
  // with.
  Record record = fakes.wait_for(GetParam().program);
  std::vector<std::string> expected;
  for (const std::string& arg : GetParam().args) expected.push_back(resolve(arg));
  EXPECT_EQ(record.args, expected);
  if (!GetParam().cwd.empty()) {
    EXPECT_EQ(record.cwd, resolve(GetParam().cwd));
  }
  // The finished program must have been reaped, not left as a zombie.
  EXPECT_TRUE(reaped(record.pid));
}

// The first editor gets "--" before the path so the path can never read as an option. The second
// gets a folder: a folder is passed as it is, and a file or missing path gives its parent. The
// third gets the path as it is. The terminal gets no arguments and starts with the folder as its
// working folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenInLaunch,
    ::testing::Values(
        LaunchCase{
            "VscodeGetsThePathAfterTheEndOfOptions", "vscode", "dir/file.txt", "code", {"--", "@dir/file.txt"}, ""},
        LaunchCase{
            "VscodeGetsAFolderWithAQuote", "vscode", "dir/it's a folder", "code", {"--", "@dir/it's a folder"}, ""},
        LaunchCase{"T3CodeGetsTheFileFolder", "t3code", "dir/file.txt", "t3code", {"@dir"}, ""},
        LaunchCase{"T3CodeGetsAFolderItself", "t3code", "dir/it's a folder", "t3code", {"@dir/it's a folder"}, ""},
        LaunchCase{"T3CodeGetsTheParentOfAMissingPath", "t3code", "dir/missing.txt", "t3code", {"@dir"}, ""},
        LaunchCase{"AntigravityGetsThePath", "antigravity", "dir/file.txt", "antigravity", {"@dir/file.txt"}, ""},
        LaunchCase{"TerminalOpensInTheFileFolder", "terminal", "dir/file.txt", "xterm", {}, "@dir"},
        LaunchCase{
            "TerminalOpensInAFolderWithAQuote", "terminal", "dir/it's a folder", "xterm", {}, "@dir/it's a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the terminals

struct TerminalCase {
  const char* name;
  std::vector<std::string> installed;   // recorders on PATH
  std::optional<std::string> terminal;  // $TERMINAL: a recorder's name, made a full path
  std::string runs;                     // which one starts
  std::vector<std::string> args;        // "@" stands for the folder
};

class Terminal : public ::testing::TestWithParam<TerminalCase> {};

// PATH holds only this case's recorders; TERMINAL, when set, is the full path of one of them.
TEST_P(Terminal, TriesEachInTurnAndStartsItInTheFolder) {
  TempDir tmp;
  std::string folder = tmp / "a folder";
  make_dirs(folder);
  FakePrograms fakes(tmp);
  for (const std::string& program : GetParam().installed) fakes.add(program);
  ScopedEnv path("PATH", fakes.bin());
  std::optional<std::string> terminal;
  if (GetParam().terminal) terminal = fakes.bin() + "/" + *GetParam().terminal;
  ScopedEnv chosen("TERMINAL", terminal);

  Reply reply = to_reply(openers::open_in("terminal", folder));
  ASSERT_TRUE(reply.ok) << reply.text;
  Record record = fakes.wait_for(GetParam().runs);
  std::vector<std::string> expected;
  for (const std::string& arg : GetParam().args) {
    std::string a = arg;
    // The first "@" is replaced by the folder, e.g. "--working-directory=@" becomes
    // "--working-directory=" followed by the test's "a folder" path.
    if (auto at = a.find('@'); at != std::string::npos) a.replace(at, 1, folder);
    expected.push_back(a);
  }
  EXPECT_EQ(record.args, expected);
  EXPECT_EQ(record.cwd, folder);
}

// TERMINAL wins over everything; without it the system's terminal alternative comes before the
// named terminals. Each named terminal gets its own form of the working-folder option, and the
// last fallback gets no arguments, relying on the working folder alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, Terminal,
    ::testing::Values(
        TerminalCase{
            "TheSystemChoiceFirst", {"xterm", "gnome-terminal", "x-terminal-emulator"}, {}, "x-terminal-emulator", {}},
        TerminalCase{"TheUsersChoiceBeforeTheSystems", {"x-terminal-emulator", "myterm"}, "myterm", "myterm", {}},
        TerminalCase{"GnomeTerminal", {"gnome-terminal", "xterm"}, {}, "gnome-terminal", {"--working-directory=@"}},
        TerminalCase{"Konsole", {"konsole"}, {}, "konsole", {"--workdir", "@"}},
        TerminalCase{"Xfce", {"xfce4-terminal"}, {}, "xfce4-terminal", {"--working-directory=@"}},
        TerminalCase{"Kitty", {"kitty"}, {}, "kitty", {"--directory", "@"}},
        TerminalCase{"Alacritty", {"alacritty"}, {}, "alacritty", {"--working-directory", "@"}},
        TerminalCase{"XtermLast", {"xterm"}, {}, "xterm", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* name;
  std::string target;
  std::function<std::string(const TempDir&)> make;  // builds the case, answers the path
  std::string error;
};

class OpenInFailure : public ::testing::TestWithParam<FailureCase> {};

// Only the fake programs' folder is on PATH, so nothing from the machine can make a case pass.
TEST_P(OpenInFailure, AnswersTheText) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  std::string path = GetParam().make(tmp);
  OnlyFakes env(fakes);
  Reply reply = to_reply(openers::open_in(GetParam().target, path));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, GetParam().error);
}

// A plain existing file, for cases whose failure does not depend on the path.
std::string a_file(const TempDir& tmp) {
  write_file(tmp / "file.txt", "x");
  return tmp / "file.txt";
}

// The editor `program` installed, and a path that reads as its option.
std::function<std::string(const TempDir&)> option_path_with(const char* program) {
  // Installs the named recorder so the failure cannot come from a missing program, and answers a
  // relative path that begins with "--".
  return [program](const TempDir& tmp) {
    FakePrograms(tmp).add(program);
    return std::string("--install-extension=evil.ext");
  };
}

// Target names match case-sensitively, and "" is unknown too. A missing optional editor has its
// own text, while a missing first editor or terminal reports the failed start (ENOENT). A path
// that is not absolute is refused. The solution opener wants a name ending in ".sln" exactly, with
// something before the dot, so ".sln", "App.SLN" and "App.sln.bak" do not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenInFailure,
    ::testing::Values(FailureCase{"TargetInOtherCase", "VSCode", a_file, "Unknown opener VSCode"},
                      FailureCase{"EmptyTarget", "", a_file, "Unknown opener "},
                      FailureCase{"T3CodeMissing", "t3code", a_file, "T3 Code isn't installed"},
                      FailureCase{"AntigravityMissing", "antigravity", a_file, "Antigravity isn't installed"},
                      FailureCase{"EditorMissing", "vscode", a_file, "No such file or directory (os error 2)"},
                      FailureCase{"NoTerminalAtAll", "terminal", a_file, "No such file or directory (os error 2)"},
                      // A path that is not a full one could read as an editor's option,
                      // so no editor starts on it, installed or not.
                      FailureCase{"VscodeGetsNoOptionForAPath", "vscode", option_path_with("code"),
                                  "Not a full path: --install-extension=evil.ext"},
                      FailureCase{"T3CodeGetsNoOptionForAPath", "t3code", option_path_with("t3code"),
                                  "Not a full path: --install-extension=evil.ext"},
                      FailureCase{"AntigravityGetsNoOptionForAPath", "antigravity", option_path_with("antigravity"),
                                  "Not a full path: --install-extension=evil.ext"},
                      FailureCase{"VscodeGetsNoRelativePath", "vscode",
                                  [](const TempDir&) { return std::string("dir/file.txt"); },
                                  "Not a full path: dir/file.txt"},
                      FailureCase{"TerminalFolderMissing", "terminal",
                                  [](const TempDir& tmp) {
                                    // A terminal is installed, so the failure can only come from
                                    // the missing folder.
                                    FakePrograms(tmp).add("xterm");
                                    return tmp / "gone/file.txt";
                                  },
                                  "No such file or directory (os error 2)"},
                      FailureCase{"NoSolutionFile", "visualstudio",
                                  [](const TempDir& tmp) {
                                    write_file(tmp / "sln/.sln", "");
                                    write_file(tmp / "sln/App.SLN", "");
                                    write_file(tmp / "sln/App.sln.bak", "");
                                    return tmp / "sln";
                                  },
                                  "No .sln file in this folder"},
                      FailureCase{"SolutionFolderMissing", "visualstudio",
                                  [](const TempDir& tmp) { return tmp / "missing"; },
                                  "No such file or directory (os error 2)"},
                      FailureCase{"SolutionFolderIsAFile", "visualstudio", a_file, "Not a directory (os error 20)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the detached launch

// A descriptor of ours without close-on-exec, SIGUSR1 ignored and SIGUSR2
// blocked: none of it may reach the child.
TEST(DetachedLaunch, StartsCleanInItsOwnSessionAndIsReaped) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  std::string program = fakes.add("tool");
  // dup2 gives descriptor 57 without close-on-exec, so only the launch itself can keep it out of
  // the child.
  int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(dup2(leaked, 57), 0);
  struct sigaction ignore {
  }, old_action{};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored across exec, so the child sees SIGUSR1 at its default only if
  // the launch resets it.
  sigaction(SIGUSR1, &ignore, &old_action);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR2);
  // The signal mask also survives exec; the child must start with nothing blocked.
  pthread_sigmask(SIG_BLOCK, &block, &old_mask);

  // The arguments include an empty string and "-x", which must arrive unchanged and in order.
  platform::Status status = platform::launch_detached({program, {"one arg", "", "-x"}, tmp.path()});

  // The test's own signal state and descriptors are put back before any ASSERT can leave the test,
  // so later tests start as usual.
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGUSR1, &old_action, nullptr);
  close(57);
  close(leaked);
  ASSERT_TRUE(status.ok()) << status.error().message();

  Record record = fakes.wait_for("tool");
  EXPECT_THAT(record.args, ElementsAre("one arg", "", "-x"));
  EXPECT_EQ(record.cwd, tmp.path());
  EXPECT_EQ(record.stdin_target, "/dev/null");
  EXPECT_EQ(record.stdout_target, "/dev/null");
  EXPECT_EQ(record.stderr_target, "/dev/null");
  // A session id equal to the pid means the child leads a new session of its own.
  EXPECT_EQ(record.session, record.pid);
  EXPECT_THAT(record.fds, Not(::testing::Contains(57)));
  // The masks are hexadecimal, signal N at bit N-1.
  EXPECT_EQ(std::stoull(record.ignored, nullptr, 16) & (1ull << (SIGUSR1 - 1)), 0u) << record.ignored;
  // Sixteen hex digits, all zero: no signal is blocked in the child.
  EXPECT_EQ(record.blocked, "0000000000000000");
  EXPECT_TRUE(reaped(record.pid)) << "the finished program stayed a zombie";
}

// Eight launches in a row; every one of them must be reaped once it finishes.
TEST(DetachedLaunch, ManyProgramsLeaveNoZombie) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back("tool" + std::to_string(i));
    std::string program = fakes.add(names.back());
    ASSERT_TRUE(platform::launch_detached({program, {}}).ok());
  }
  for (const std::string& name : names) EXPECT_TRUE(reaped(fakes.wait_for(name).pid)) << name;
}

struct StartFailureCase {
  const char* name;
  std::function<std::string(FakePrograms&)> make;  // answers the program to start
  std::string error;
};

class DetachedLaunchFailure : public ::testing::TestWithParam<StartFailureCase> {};

// Each failure must come back from launch_detached itself, carrying the system's text for the
// failed start.
TEST_P(DetachedLaunchFailure, ComesBackAtOnce) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  std::string program = GetParam().make(fakes);
  ScopedEnv path("PATH", fakes.bin());
  platform::Status status = platform::launch_detached({program, {}});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), GetParam().error);
}

// A missing name or path gives ENOENT, a file without the execute bit gives EACCES, and executable
// text with no interpreter line gives ENOEXEC, so the launch does not fall back to running it
// through a shell.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetachedLaunchFailure,
    ::testing::Values(StartFailureCase{"NotOnPath", [](FakePrograms&) { return std::string("no-such-program"); },
                                       "No such file or directory (os error 2)"},
                      StartFailureCase{"MissingPath", [](FakePrograms& f) { return f.bin() + "/missing"; },
                                       "No such file or directory (os error 2)"},
                      StartFailureCase{"NotExecutable",
                                       [](FakePrograms& f) {
                                         f.add_file("tool", "#!/bin/sh\n", 0644);
                                         return std::string("tool");
                                       },
                                       "Permission denied (os error 13)"},
                      StartFailureCase{"NotAProgram",
                                       [](FakePrograms& f) {
                                         f.add_file("tool", "just text\n", 0755);
                                         return std::string("tool");
                                       },
                                       "Exec format error (os error 8)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing working folder fails the launch with the system's text rather than starting the
// program elsewhere.
TEST(DetachedLaunch, AWorkingFolderThatCannotBeEnteredFails) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  platform::Status status = platform::launch_detached({fakes.add("tool"), {}, tmp / "missing"});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "No such file or directory (os error 2)");
}

// What the host set for its own libraries stays out of the user's program:
// a variable it added is absent, one it changed has the user's value. The
// host's part runs in a child of its own, as what set_for_own_processes
// records lasts as long as the process.
TEST(DetachedLaunch, GetsTheEnvironmentThisProcessStartedWith) {
  // The host's part runs in a child, so set_for_own_processes affects only that child. The
  // recorder launched from it reports its environment, which must hold the user's value and not
  // the added variable.
  TempDir tmp;
  FakePrograms fakes(tmp);
  const std::string tool = fakes.add("tool");
  const std::string launched = quarn::testing::run_in_child(
      "a host that set variables for its own processes", [] { return true; },
      [&] {
        setenv("QUARN_TEST_USERS_OWN", "user's", 1);
        unsetenv("QUARN_TEST_ADDED_OWN");
        platform::set_for_own_processes("QUARN_TEST_USERS_OWN", "ours");
        platform::set_for_own_processes("QUARN_TEST_ADDED_OWN", "ours");
        const char* own = std::getenv("QUARN_TEST_USERS_OWN");
        // Confirms the host's value really replaced the user's one, so the checks below show that
        // the launch restored the user's environment.
        if (!own || std::string(own) != "ours") return std::string("the host's own value was not set");
        platform::Status status = platform::launch_detached({tool, {}});
        return status.ok() ? std::string("launched") : status.error().message();
      });
  ASSERT_EQ(launched, "launched");

  std::vector<std::string> env = fakes.wait_for("tool").env;
  EXPECT_THAT(env, ::testing::Contains("QUARN_TEST_USERS_OWN=user's"));
  EXPECT_THAT(env, Not(::testing::Contains(::testing::StartsWith("QUARN_TEST_ADDED_OWN="))));
  EXPECT_THAT(env, Not(::testing::Contains("QUARN_TEST_USERS_OWN=ours")));
}

// ---------------------------------------------------------------- the desktop's handlers

using Environment = std::map<std::string, std::string>;

// The variables that steer the desktop's handlers; each case sets its own.
bool steers_desktop(const std::string& entry) {
  // Each name includes its "=", so a variable whose name merely begins with one of these, such as
  // one starting with PATH, is kept.
  for (const char* name : {"XDG_DATA_HOME=", "XDG_DATA_DIRS=", "XDG_CONFIG_HOME=", "XDG_CONFIG_DIRS=",
                           "XDG_RUNTIME_DIR=", "DBUS_SESSION_BUS_ADDRESS=", "PATH="}) {
    if (entry.rfind(name, 0) == 0) return true;
  }
  return false;
}

// Runs one command in a fresh copy of this program with `env` in place of
// the variables above, after it set `own` for its own processes; answers
// the reply's envelope.
// `started_with`: the soft limit of open files the helper starts from
// before it raises it as a host does.
std::string run_in_helper(const std::string& cmd, const nlohmann::json& args, const Environment& env,
                          const Environment& own = {}, std::optional<rlim_t> started_with = std::nullopt) {
  // The helper gets this process's environment minus the desktop-steering variables, then the
  // case's own values, then the request.
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    if (!steers_desktop(*e)) entries.emplace_back(*e);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  nlohmann::json call{{"cmd", cmd}, {"args", args}, {"own", own}};
  if (started_with) call["started_with"] = *started_with;
  entries.push_back(std::string(kHelperVariable) + "=" + call.dump());
  // Starts this program again with exactly these entries as its environment and collects its exit
  // status and output.
  testing::HelperRun run = testing::run_self(entries);
  EXPECT_TRUE(run.ok()) << "helper status " << run.status;
  return run.out;
}

// A desktop whose only handler, for text files and folders, is a
// recording program called "opener"; no session bus unless a case adds one.
struct Desktop {
  // A desktop entry whose Exec uses %f, so the handler gets one local path as one argument, made
  // the default for text, unknown data and folders. The runtime folder is empty and the bus
  // address names a socket that never exists, so no file manager can answer.
  Desktop(const TempDir& tmp, FakePrograms& fakes) {
    std::string opener = fakes.add("opener");
    write_file(tmp / "data/applications/quarn-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + opener +
                   " %f\nMimeType=text/plain;application/octet-stream;inode/directory;\n");
    // Without the system's MIME database a text file may count as unknown data.
    write_file(tmp / "config/mimeapps.list",
               "[Default Applications]\ntext/plain=quarn-recorder.desktop\n"
               "application/octet-stream=quarn-recorder.desktop\ninode/directory=quarn-recorder.desktop\n");
    make_dirs(tmp / "empty");
    env = {
        {"XDG_DATA_HOME", tmp / "data"},         {"XDG_DATA_DIRS", "/usr/share"},  // the system's MIME database stays
        {"XDG_CONFIG_HOME", tmp / "config"},     {"XDG_CONFIG_DIRS", tmp / "empty"},
        {"XDG_RUNTIME_DIR", tmp / "empty"},      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (tmp / "no-bus")},
        {"PATH", fakes.bin() + ":/usr/bin:/bin"}};
  }
  Environment env;
};

std::string open_in_helper(const std::string& target, const std::string& path, const Environment& env) {
  return run_in_helper("open_in", {{"target", target}, {"path", path}}, env);
}

TEST(DesktopHandler, DefaultOpensAFileWithItsProgram) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  write_file(tmp / "notes dir/read me.txt", "plain text\n");
  // {"ok":null} is the envelope of a successful reply with no value.
  EXPECT_EQ(open_in_helper("default", tmp / "notes dir/read me.txt", desktop.env), R"({"ok":null})");
  EXPECT_THAT(fakes.wait_for("opener").args, ElementsAre(tmp / "notes dir/read me.txt"));
}

TEST(DesktopHandler, TheProgramStartsWithTheOpenFileLimitWeStartedWith) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The helper starts from a soft limit of 512 and raises it; if the hard limit is 512 or less
  // nothing can be raised and the case proves nothing.
  if (limit.rlim_max <= 512) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  // The handler the desktop names, replaced by one that notes its limit.
  std::string out = tmp / "limit";
  // The script writes to ".part" and then renames it, so the test never reads a half-written file.
  fakes.add_file("opener", "#!/bin/sh\nulimit -Sn > '" + out + ".part'\nmv '" + out + ".part' '" + out + "'\n", 0755);
  write_file(tmp / "notes.txt", "plain text\n");
  EXPECT_EQ(run_in_helper("open_in", {{"target", "default"}, {"path", tmp / "notes.txt"}}, desktop.env, {}, 512),
            R"({"ok":null})");
  // Polls every 20 ms, up to 1500 times (30 s), for the handler to write its limit.
  for (int i = 0; i < 1500 && access(out.c_str(), F_OK) != 0; ++i) usleep(20000);
  EXPECT_EQ(testing::read_file(out), "512\n");
}

TEST(DesktopHandler, TheProgramGetsTheEnvironmentTheHostStartedWith) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  desktop.env["QUARN_TEST_USERS_OWN"] = "user's";
  write_file(tmp / "read me.txt", "plain text\n");
  EXPECT_EQ(run_in_helper("open_in", {{"target", "default"}, {"path", tmp / "read me.txt"}}, desktop.env,
                          {{"QUARN_TEST_USERS_OWN", "ours"}, {"QUARN_TEST_ADDED_OWN", "ours"}}),
            R"({"ok":null})");
  // Same rule as the detached launch: the value the host changed comes back as the user's, and the
  // one it added is gone.
  std::vector<std::string> env = fakes.wait_for("opener").env;
  EXPECT_THAT(env, ::testing::Contains("QUARN_TEST_USERS_OWN=user's"));
  EXPECT_THAT(env, Not(::testing::Contains(::testing::StartsWith("QUARN_TEST_ADDED_OWN="))));
}

TEST(DesktopHandler, ExplorerOpensAFolderWithTheFileManager) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  make_dirs(tmp / "a folder");
  EXPECT_EQ(open_in_helper("explorer", tmp / "a folder", desktop.env), R"({"ok":null})");
  EXPECT_THAT(fakes.wait_for("opener").args, ElementsAre(tmp / "a folder"));
}

// With no file manager on the bus, a file is handled by opening its folder with the default
// handler.
TEST(DesktopHandler, ExplorerWithoutAFileManagerOnTheBusOpensTheFileFolder) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  write_file(tmp / "dir/file.txt", "x");
  EXPECT_EQ(open_in_helper("explorer", tmp / "dir/file.txt", desktop.env), R"({"ok":null})");
  EXPECT_THAT(fakes.wait_for("opener").args, ElementsAre(tmp / "dir"));
}

// The expected solution is the first ".sln" in the folder's own listing order, read here through
// Dir, not in sorted order.
TEST(DesktopHandler, VisualStudioOpensTheFirstSolutionInListingOrder) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  for (const char* name : {"a.txt", "B.sln", "C.sln"}) write_file(tmp / ("solution/" + std::string(name)), "text\n");
  std::string first;
  auto dir = platform::Dir::open(tmp / "solution");
  ASSERT_TRUE(dir.ok());
  // Stops at the first entry that is not "a.txt", which is one of the two solutions.
  for (platform::DirEntry entry; first.empty() && dir->next(entry);) {
    if (entry.name != "a.txt") first = tmp / ("solution/" + entry.name);
  }
  EXPECT_EQ(open_in_helper("visualstudio", tmp / "solution", desktop.env), R"({"ok":null})");
  EXPECT_THAT(fakes.wait_for("opener").args, ElementsAre(first));
}

TEST(DesktopHandler, NoProgramForTheTypeGivesTheDesktopsText) {
  TempDir tmp;
  make_dirs(tmp / "empty");
  make_dirs(tmp / "a folder");
  // Every data and config folder is empty, the system's included, so no handler exists for a
  // folder and the reply carries the desktop library's own message.
  Environment bare = {
      {"XDG_DATA_HOME", tmp / "empty"},   {"XDG_DATA_DIRS", tmp / "empty"},
      {"XDG_CONFIG_HOME", tmp / "empty"}, {"XDG_CONFIG_DIRS", tmp / "empty"},
      {"XDG_RUNTIME_DIR", tmp / "empty"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (tmp / "no-bus")}};
  EXPECT_EQ(open_in_helper("default", tmp / "a folder", bare),
            R"({"err":"No application is registered as handling this file"})");
}

// The file manager's interface on a private session bus: records what it
// was asked to show.
class FakeFileManager {
 public:
  // The new context is pushed as this thread's default while connecting and registering, so the
  // connection and the registered object dispatch on it. The thread started afterwards runs that
  // context's loop.
  explicit FakeFileManager(const std::string& address) {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    // Connects as an authenticating client to a message bus, so the connection registers with the
    // bus before any call.
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus_) {
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
          "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
          "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
          nullptr);
      // The vtable is static because registration keeps pointing at it; only method calls are
      // handled, and the object gets this as its user data.
      static const GDBusInterfaceVTable vtable = {&FakeFileManager::on_call, nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this,
                                        nullptr, &error);
      g_dbus_node_info_unref(node);
      // Claims the file manager's well-known name so a call to that name reaches this object.
      GVariant* owned =
          g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (owned) g_variant_unref(owned);
    }
    g_main_context_pop_thread_default(context_);
    // ready_ is true only when no step reported an error; problem_ keeps the message for the
    // test's failure output.
    ready_ = error == nullptr;
    if (error) problem_ = error->message;
    g_clear_error(&error);
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }

  ~FakeFileManager() {
    // Quits from inside the loop, so a quit before it runs is not lost.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // The bus is closed only after the loop thread has finished, so no call is dispatched onto a
    // closing connection.
    thread_.join();
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  bool ready() const { return ready_; }
  const std::string& problem() const { return problem_; }
  // Returns a copy taken under the mutex, because on_call appends from the loop thread.
  std::vector<std::string> shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

 private:
  // Unpacks the array of URIs and the startup id. "^a&s" borrows the strings from params, so only
  // the array itself is freed. The empty reply completes the call for the caller.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeFileManager*>(data);
    const gchar** uris = nullptr;
    const gchar* startup = nullptr;
    g_variant_get(params, "(^a&s&s)", &uris, &startup);
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      for (const gchar** u = uris; *u; ++u) self->shown_.emplace_back(*u);
    }
    g_free(uris);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::thread thread_;
  bool ready_ = false;
  std::string problem_;
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

TEST(DesktopHandler, ExplorerAsksTheFileManagerToShowAFile) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  write_file(tmp / "dir/my file.txt", "x");
  // A private session bus on a socket in the test's folder, so the helper reaches only the fake
  // file manager.
  testing::Daemon bus({{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                        "--address=unix:path=" + (tmp / "bus"), "--print-address=1"},
                       "unix:path="});
  FakeFileManager manager("unix:path=" + (tmp / "bus"));
  ASSERT_TRUE(manager.ready()) << manager.problem();
  desktop.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (tmp / "bus");

  EXPECT_EQ(open_in_helper("explorer", tmp / "dir/my file.txt", desktop.env), R"({"ok":null})");
  // The space in the name is percent-encoded in the file URI: "my file.txt" becomes
  // "my%20file.txt".
  EXPECT_THAT(manager.shown(), ElementsAre("file://" + tmp.path() + "/dir/my%20file.txt"));
}

// ---------------------------------------------------------------- Open With

// A second application for text files beside the desktop's default one,
// registered as the desktop's database of types would list it.
std::string add_second_application(const TempDir& tmp, FakePrograms& fakes) {
  // The cache lists both entries for text and unknown data, so the desktop offers the second
  // application beside the default.
  std::string second = fakes.add("second");
  write_file(tmp / "data/applications/quarn-second.desktop",
             "[Desktop Entry]\nType=Application\nName=Second Editor\nExec=" + second +
                 " %f\nMimeType=text/plain;application/octet-stream;\n");
  write_file(tmp / "data/applications/mimeinfo.cache",
             "[MIME Cache]\ntext/plain=quarn-recorder.desktop;quarn-second.desktop;\n"
             "application/octet-stream=quarn-recorder.desktop;quarn-second.desktop;\n");
  return second;
}

// The default application comes first with default true, exactly one entry is marked default, and
// the second application is offered too.
TEST(OpenWith, ListsTheApplicationsForTheTypeWithTheDefaultFirst) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  add_second_application(tmp, fakes);
  write_file(tmp / "notes.txt", "plain text\n");
  auto reply =
      nlohmann::json::parse(run_in_helper("open_with:applications", {{"path", tmp / "notes.txt"}}, desktop.env));
  ASSERT_TRUE(reply.contains("ok")) << reply.dump();
  const auto& apps = reply["ok"];
  ASSERT_GE(apps.size(), 2u) << apps.dump();
  EXPECT_EQ(apps[0], nlohmann::json({{"id", "quarn-recorder.desktop"}, {"name", "Recorder"}, {"default", true}}));
  int defaults = 0;
  bool second = false;
  for (const auto& app : apps) {
    defaults += app["default"].get<bool>() ? 1 : 0;
    second = second || app["id"] == "quarn-second.desktop";
  }
  EXPECT_EQ(defaults, 1);
  EXPECT_TRUE(second) << apps.dump();
}

// The file reaches the application as one argument, whatever its name
// holds: no shell ever reads it.
TEST(OpenWith, StartsTheChosenApplicationOnTheFileAsOneArgument) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  add_second_application(tmp, fakes);
  // The name holds quotes, $( ), backticks, % and #; any shell or field-code expansion would split
  // it or create "pwned".
  const std::string hostile = tmp / "it's a \"note\"; $(touch pwned) `x` 50% #1.txt";
  write_file(hostile, "plain text\n");
  EXPECT_EQ(run_in_helper("open_with:open", {{"id", "quarn-second.desktop"}, {"path", hostile}}, desktop.env),
            R"({"ok":null})");
  EXPECT_THAT(fakes.wait_for("second").args, ElementsAre(hostile));
  // No file "pwned" exists, so nothing ran the command substitution in the name.
  EXPECT_FALSE(platform::metadata(tmp / "pwned", false).ok());
}

// A relative path is refused, a file that no longer exists gets its own text with the path, and an
// unknown application id is named in the reply.
TEST(OpenWith, RefusesWhatIsNoExistingFullPathOrNoApplication) {
  TempDir tmp;
  FakePrograms fakes(tmp);
  Desktop desktop(tmp, fakes);
  write_file(tmp / "notes.txt", "plain text\n");
  EXPECT_EQ(run_in_helper("open_with:applications", {{"path", "notes.txt"}}, desktop.env),
            R"({"err":"Not a full path: notes.txt"})");
  EXPECT_EQ(
      run_in_helper("open_with:open", {{"id", "quarn-recorder.desktop"}, {"path", tmp / "gone.txt"}}, desktop.env),
      nlohmann::json({{"err", "Can't open " + (tmp / "gone.txt") + ": it no longer exists"}}).dump());
  EXPECT_EQ(run_in_helper("open_with:open", {{"id", "no-such.desktop"}, {"path", tmp / "notes.txt"}}, desktop.env),
            R"({"err":"No application is registered as no-such.desktop"})");
}

}  // namespace
}  // namespace quarn
