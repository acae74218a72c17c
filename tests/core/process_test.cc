// Running programs with their output captured: arguments reach the program
// untouched (no shell), exit codes and signal deaths, output of any size on
// both streams, the child's standard streams and descriptors, and that no
// finished child is left behind; the time limit; the open-file limit
// children start with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/launch.h"
#include "core/platform/process.h"
#include "core/platform/resources.h"
#include "tests/shared/argument_lists.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using platform::run_program;
using platform::RunRequest;

// No child of this process has ended without being reaped. Asked with
// WNOWAIT, so children that other parts of the process wait for stay theirs.
bool no_children_left() {
  siginfo_t info{};
  if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
  return info.si_pid == 0;
}

TEST(Process, PassesArgumentsAsTheyAreWithoutAShell) {
  auto run = run_program({"printf", {"%s|%s|%s", "two words", "$HOME;echo x", "*"}});
  ASSERT_TRUE(run.ok()) << run.error().message();
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_EQ(run->out, "two words|$HOME;echo x|*");
  EXPECT_TRUE(no_children_left());
}

TEST(Process, EveryArgumentArrivesAsGiven) {
  for (const auto& args : testing::argument_lists()) {
    std::vector<std::string> printed{"%s\n"};
    printed.insert(printed.end(), args.begin(), args.end());
    auto run = run_program({"printf", printed});
    ASSERT_TRUE(run.ok()) << run.error().message();
    std::string expected;
    for (const std::string& a : args) expected += a + "\n";
    EXPECT_EQ(run->out, expected);
  }
}

struct ExitCase {
  const char* script;
  int exit_code;
};

class ProcessExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProcessExit, GivesTheExitCode) {
  auto run = run_program({"sh", {"-c", GetParam().script}});
  ASSERT_TRUE(run.ok()) << run.error().message();
  EXPECT_EQ(run->exit_code, GetParam().exit_code);
  EXPECT_TRUE(no_children_left());
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessExit,
                         ::testing::Values(ExitCase{"exit 0", 0}, ExitCase{"exit 3", 3}, ExitCase{"exit 255", 255},
                                           ExitCase{"kill -KILL $$", -1}, ExitCase{"kill -TERM $$", -1}));

TEST(Process, AMissingProgramIsAnErrorValue) {
  auto run = run_program({"quarn-no-such-program", {"x"}});
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error().message(), "No such file or directory (os error 2)");
  EXPECT_TRUE(no_children_left());
}

TEST(Process, ReadsLargeOutputOnBothStreamsWithoutStalling) {
  // Standard error fills its pipe long before standard output says a word:
  // a reader that waits on one stream at a time would hang here.
  auto run = run_program({"sh",
                          {"-c", "head -c 3000000 /dev/zero | tr '\\0' e >&2; head -c 5000000 /dev/zero | tr '\\0' o"},
                          /*capture_stderr=*/true});
  ASSERT_TRUE(run.ok()) << run.error().message();
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_EQ(run->err, std::string(3000000, 'e'));
  EXPECT_EQ(run->out, std::string(5000000, 'o'));
}

TEST(Process, DiscardsStandardErrorUnlessAsked) {
  auto run = run_program({"sh", {"-c", "echo to-err >&2; echo to-out"}});
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->out, "to-out\n");
  EXPECT_EQ(run->err, "");
  // Discarded, not left pointing at our own standard error.
  auto where = run_program({"readlink", {"/proc/self/fd/2"}});
  ASSERT_TRUE(where.ok());
  EXPECT_EQ(where->out, "/dev/null\n");
}

TEST(Process, StandardInputIsTheNullDevice) {
  auto where = run_program({"readlink", {"/proc/self/fd/0"}});
  ASSERT_TRUE(where.ok());
  EXPECT_EQ(where->out, "/dev/null\n");
  auto cat = run_program({"cat", {}});
  ASSERT_TRUE(cat.ok());
  EXPECT_EQ(cat->exit_code, 0);
  EXPECT_EQ(cat->out, "");
}

TEST(Process, TheChildInheritsNoOtherDescriptor) {
  int stray = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(stray, 3);
  auto run = run_program({"readlink", {"/proc/self/fd/" + std::to_string(stray)}});
  close(stray);
  ASSERT_TRUE(run.ok());
  EXPECT_NE(run->exit_code, 0) << run->out;
}

TEST(Process, RunsInTheGivenFolderWithTheGivenVariables) {
  quarn::testing::TempDir tmp;
  RunRequest request{"sh", {"-c", "pwd; printf '%s|%s' \"$QUARN_A\" \"$HOME\""}};
  request.working_folder = tmp.path();
  request.env = {"QUARN_A=set here", "HOME=/elsewhere"};
  auto run = run_program(request);
  ASSERT_TRUE(run.ok()) << run.error().message();
  EXPECT_EQ(run->out, tmp.path() + "\nset here|/elsewhere");

  request.working_folder = tmp / "missing";
  auto missing = run_program(request);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_TRUE(no_children_left());
}

TEST(Process, ManyThreadsAtOnceEachGetTheirOwnOutput) {
  // Quick and slow children side by side, as the git probe runs them.
  std::vector<std::string> outputs(16);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < outputs.size(); ++i) {
    threads.emplace_back([&outputs, i] {
      auto run = run_program({"sh", {"-c", "echo " + std::to_string(i) + (i % 2 ? "; sleep 0.2" : "")}});
      if (run) outputs[i] = run->out;
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], std::to_string(i) + "\n");
  EXPECT_TRUE(no_children_left());
}

// The time limit is a bound for a program that would never end, not a
// measure of speed: these checks allow it many times over.
constexpr auto kGenerous = std::chrono::seconds(30);

// Runs a program that would not end by itself under a short time limit, and
// checks that the run answers as one that hit it.
platform::SpawnResult run_to_the_limit(RunRequest request) {
  request.time_limit = std::chrono::milliseconds(300);
  auto began = std::chrono::steady_clock::now();
  auto run = run_program(request);
  if (!run) {
    ADD_FAILURE() << run.error().message();
    return {};
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, kGenerous);
  EXPECT_TRUE(run->timed_out);
  EXPECT_EQ(run->exit_code, -1);
  return *run;
}

TEST(Process, ATimeLimitEndsTheProgramAndKeepsWhatItPrinted) {
  auto run = run_to_the_limit({"sh", {"-c", "echo started; echo to err >&2; exec sleep 600"}, true});
  EXPECT_EQ(run.out, "started\n");
  EXPECT_EQ(run.err, "to err\n");
  EXPECT_TRUE(no_children_left());
}

TEST(Process, AProgramWithinItsTimeLimitRunsAsWithoutOne) {
  RunRequest request{"sh", {"-c", "sleep 0.2; echo done; exit 3"}};
  request.time_limit = std::chrono::seconds(20);
  auto run = run_program(request);
  ASSERT_TRUE(run.ok()) << run.error().message();
  EXPECT_FALSE(run->timed_out);
  EXPECT_EQ(run->exit_code, 3);
  EXPECT_EQ(run->out, "done\n");
}

TEST(Process, AtTheTimeLimitOnlyTheProgramIsEndedNotWhatItStarted) {
  // The shell's own child keeps the output pipe open after the shell is
  // gone: the run answers all the same, and that child lives on.
  auto run = run_to_the_limit({"sh", {"-c", "sleep 600 & echo $!; wait"}});
  ASSERT_FALSE(run.out.empty());
  pid_t grandchild = static_cast<pid_t>(std::stol(run.out));
  ASSERT_GT(grandchild, 1);
  EXPECT_EQ(kill(grandchild, 0), 0) << "the program's own child was ended too";
  kill(grandchild, SIGKILL);
  EXPECT_TRUE(no_children_left());
}

// A host's start, in a child of its own: the soft limit of open files
// lowered to kStartedWith, then raised as every host does at start, which
// the process remembers for the programs it starts from then on. The child
// runs `body` and gives back its text.
constexpr rlim_t kStartedWith = 512;

std::string in_a_host_that_raised_its_limit(const std::function<std::string()>& body) {
  auto start_as_a_host = [] {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    limit.rlim_cur = kStartedWith;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    platform::raise_open_file_limit();
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur > kStartedWith;
  };
  return testing::run_in_child("a host that raised its limit of open files", start_as_a_host, body);
}

class RaisedOpenFileLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &hard_), 0);
    if (hard_.rlim_max <= kStartedWith) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  }

  struct rlimit hard_ {};
  testing::TempDir tmp_;
};

TEST_F(RaisedOpenFileLimit, AProgramWeWaitForStartsWithTheLimitWeStartedWith) {
  const std::string out = in_a_host_that_raised_its_limit([] {
    auto run = run_program({"sh", {"-c", "ulimit -Sn; ulimit -Hn"}});
    return run.ok() ? run->out : "cannot run sh: " + run.error().message();
  });
  EXPECT_EQ(out, std::to_string(kStartedWith) + "\n" + std::to_string(hard_.rlim_max) + "\n");
}

TEST_F(RaisedOpenFileLimit, ALaunchedProgramStartsWithTheLimitWeStartedWith) {
  std::string out = tmp_ / "limit";
  std::string done = tmp_ / "done";
  const std::string launched = in_a_host_that_raised_its_limit([&] {
    platform::Status status = platform::launch_detached({"sh", {"-c", "ulimit -Sn > \"$0\"; touch \"$1\"", out, done}});
    return status.ok() ? std::string("launched") : status.error().message();
  });
  ASSERT_EQ(launched, "launched");
  auto began = std::chrono::steady_clock::now();
  while (access(done.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() - began < kGenerous) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(access(done.c_str(), F_OK), 0) << "the launched program did not run";
  EXPECT_EQ(testing::read_file(out), std::to_string(kStartedWith) + "\n");
}

}  // namespace
}  // namespace quarn
