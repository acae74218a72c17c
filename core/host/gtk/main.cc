// Program entry of `quarn`: the window host serving the shipped command
// table, with the updater and the process service. A restart closes the
// window first, so the page's storage is written out as after a normal
// close, and then starts the program file anew with the same arguments:
// after an update, that file is the new version, or the previous one again
// when the new one cannot start.

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "core/app/updater.h"
#include "core/commands/table.h"
#include "core/commands/updater_services.h"
#include "core/host/gtk/window_host.h"
#include "core/platform/resources.h"

int main(int argc, char** argv) {
  quarn::platform::raise_open_file_limit();
  const std::vector<std::string> args(argv, argv + argc);
  if (quarn::app::answer_version_or_settle(args)) return 0;
  quarn::update::Updater updater(quarn::app::updater_settings());
  const std::string program = quarn::app::updater_settings().program;
  bool restart = false;
  const quarn::HostServices services = quarn::updater_services(updater, [&restart] {
    restart = true;
    quarn::host::gtk::close_main_window();
    return quarn::Reply::value("null");
  });
  const int code = quarn::host::gtk::run(quarn::command_table(), services, {argv, static_cast<std::size_t>(argc)});
  if (!restart) return code;
  std::cerr << "error while running Quarn: " << quarn::app::restart_program(program, args) << std::endl;
  return 1;
}
