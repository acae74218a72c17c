// The install's last steps, apart from the download and its checks: the
// previous program kept beside the new one, the start check before a
// restart and the removal once the new program runs.
#include <chrono>

#include "core/platform/process.h"
#include "core/platform/program_file.h"
#include "core/update/updater.h"

namespace quarn::update {

std::string previous_program(const std::string& program) { return program + ".previous"; }

Expected<Done> settle_before_restart(const std::string& program) {
  const std::string previous = previous_program(program);
  if (!platform::file_exists(previous)) return Done{};
  auto run = platform::run_program(
      {.program = program, .args = {"--version"}, .capture_stderr = true, .time_limit = std::chrono::seconds(30)});
  std::string problem;
  if (!run) {
    problem = run.error().message();
  } else if (run->timed_out) {
    problem = "it did not answer within 30 seconds";
  } else if (run->exit_code != 0 || !run->out.starts_with("Quarn ")) {
    problem = "it ended with code " + std::to_string(run->exit_code);
  } else {
    return Done{};
  }
  if (auto back = platform::rename_over(previous, program); !back) {
    return Error{"the new version of Quarn could not start (" + problem +
                 "), and putting the previous one back failed: " + back.error().message()};
  }
  return Error{"the new version of Quarn could not start (" + problem + "); the previous version was put back"};
}

void forget_previous_program(const std::string& program) {
  if (!program.empty()) (void)platform::remove_file(previous_program(program));
}

}  // namespace quarn::update
