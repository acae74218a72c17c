// Running programs with their output captured: arguments reach the program
// untouched (no shell), exit codes and signal deaths, output of any size on
// both streams, the child's standard streams and descriptors, and that no
// finished child is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "core/platform/process.h"
#include "tests/shared/argument_lists.h"
#include "tests/support/fixtures.h"

namespace quarn {
namespace {

using platform::RunRequest;
using platform::run_program;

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

}  // namespace
}  // namespace quarn
