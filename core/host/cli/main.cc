// quarn-cmd: runs one command through the command table from the shell.
//
//   quarn-cmd NAME ['JSON ARGS']
//
// Prints the reply JSON on standard output (exit 0), or the error text on
// standard error (exit 1). Usage errors exit 2. Benchmarks and scripts use it.

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/commands/dispatch.h"
#include "core/platform/resources.h"

int main(int argc, char** argv) {
  quarn::platform::raise_open_file_limit();
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: quarn-cmd NAME ['JSON ARGS']\n";
    return 2;
  }
  auto args = nlohmann::json::parse(argc == 3 ? argv[2] : "{}", nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) {
    std::cerr << "quarn-cmd: the arguments are not valid JSON\n";
    return 2;
  }

  std::mutex mutex;
  std::condition_variable done;
  std::optional<quarn::Reply> answer;
  // There is no UI loop here: a worker's reply is delivered where it ends.
  quarn::Dispatcher dispatcher(quarn::command_table(), [](std::function<void()> job) { job(); });
  dispatcher.dispatch(argv[1], std::move(args), [&](quarn::Reply reply) {
    std::lock_guard lock(mutex);
    answer = std::move(reply);
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return answer.has_value(); });

  if (!answer->ok) {
    std::cerr << answer->text << "\n";
    return 1;
  }
  std::fwrite(answer->text.data(), 1, answer->text.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
