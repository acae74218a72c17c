// The updater's install step on Windows, with the real program file: the
// new program written beside the running one, the running one moved aside
// and the new one put in its place, the restart into it and the removal of
// the old one; and failures part way that leave the old program working.
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/installed.h"

namespace quarn {
namespace {

using testing::Installed;

TEST(WindowsInstall, TheNewProgramTakesThePlaceOfTheRunningOneAndRunsTheOldOneGoes) {
  Installed app;
  ASSERT_NE(app.old_bytes, app.new_bytes);
  testing::write_file(app.tmp / "new.exe", app.new_bytes);
  const platform::SpawnResult installed = app.run({"install", app.tmp / "new.exe"});
  EXPECT_EQ(installed.exit_code, 0) << installed.out;
  EXPECT_EQ(installed.out, "Quarn 2.0.0 running, previous removed\n");
  EXPECT_TRUE(testing::read_file(app.program) == app.new_bytes);
  EXPECT_EQ(app.others(), std::vector<std::string>{});  // no copy, no previous program left behind
  EXPECT_EQ(app.run({"--version"}).out, "Quarn 2.0.0\n");
}

TEST(WindowsInstall, AFailedMoveAsideLeavesTheOldProgramInPlaceAndWorking) {
  Installed app;
  // What has the previous program's name cannot be replaced: a folder with
  // a file in it.
  testing::make_folder(app.program + ".previous");
  testing::write_file(app.program + ".previous\\keep", "x");
  testing::write_file(app.tmp / "new.exe", app.new_bytes);
  const platform::SpawnResult installed = app.run({"install", app.tmp / "new.exe"});
  EXPECT_EQ(installed.exit_code, 3) << installed.out;
  EXPECT_EQ(installed.out.rfind("install failed: ", 0), 0u) << installed.out;
  EXPECT_TRUE(testing::read_file(app.program) == app.old_bytes);
  EXPECT_EQ(app.others(), std::vector<std::string>{"quarn.exe.previous"});  // the written copy is gone
  EXPECT_EQ(app.run({"--version"}).out, "Quarn 1.0.0\n");
}

TEST(WindowsInstall, ANewProgramThatCannotStartIsReplacedByThePreviousOne) {
  Installed app;
  // Long enough to pass for a program, but none: it cannot start.
  testing::write_file(app.tmp / "new.exe", "MZ" + std::string(20000, 'x'));
  const platform::SpawnResult installed = app.run({"install", app.tmp / "new.exe"});
  EXPECT_EQ(installed.exit_code, 4) << installed.out;
  EXPECT_NE(installed.out.find("the previous version was put back"), std::string::npos) << installed.out;
  EXPECT_TRUE(testing::read_file(app.program) == app.old_bytes);
  EXPECT_EQ(app.others(), std::vector<std::string>{});
  EXPECT_EQ(app.run({"--version"}).out, "Quarn 1.0.0\n");
}

}  // namespace
}  // namespace quarn
