// The development host serving the shipped command table, with the updater
// and a restart that starts the program file anew with the same arguments
// (after an update, the new version), which prints its new address first.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/app/updater.h"
#include "core/commands/updater_services.h"
#include "core/host/dev/devhost.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  if (quarn::app::answer_version_or_settle(args)) return 0;
  quarn::update::Updater updater(quarn::app::updater_settings());
  const std::string program = quarn::app::updater_settings().program;
  const quarn::HostServices services = quarn::updater_services(updater, [args, program] {
    // The page gets its answer before this process is replaced.
    std::thread([args, program] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::cout << std::flush;
      std::cerr << "quarn-devhost: " << quarn::app::restart_program(program, args) << std::endl;
    }).detach();
    return quarn::Reply::value("null");
  });
  return quarn::host::dev::run(argc, argv, quarn::command_table(), services);
}
