// A stand-in for Quarn's own program in the install cases, built twice (as
// version 1.0.0 and 2.0.0) on the real install step: the platform's
// program file and the updater's install.cc. Like the program it answers
// --version with "Quarn VERSION", and removes the previous program once it
// runs; "install FILE" puts FILE in its own place and restarts into it as
// the updater and the host do after a verified download, and "update
// MANIFEST-URL KEY" does the same with what the real updater fetches and
// verifies from that manifest.
#include <windows.h>

#include <string>
#include <vector>

#include "core/platform/program_file.h"
#include "core/platform/regular_file.h"
#include "core/update/updater.h"

namespace {

using namespace quarn;

// One line on standard output as it is, "\n" and all.
int say(const std::string& text, int code) {
  const std::string line = text + "\n";
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
  return code;
}

// As the host restarts after an install: into the new program once it
// answers, else into the previous one, put back.
int restart(const std::string& self) {
  if (auto settled = update::settle_before_restart(self); !settled) return say(settled.error().message, 4);
  auto restarted = platform::exec_program(self, {self, "report"});
  return say("restart failed: " + restarted.error().message(), 5);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args == std::vector<std::string>{"--version"}) return say("Quarn " QUARN_PROGRAM_VERSION, 0);
  auto self = platform::program_path();
  if (!self) return say("no program path: " + self.error().message(), 2);

  if (args.size() == 2 && args[0] == "install") {
    auto bytes = platform::read_whole_file(args[1], std::size_t{64} << 20);
    if (!bytes) return say("cannot read the new program: " + bytes.error().message(), 2);
    if (auto replaced = platform::replace_file(*self, *bytes, update::previous_program(*self)); !replaced) {
      return say("install failed: " + replaced.error().message(), 3);
    }
    return restart(*self);
  }
  if (args.size() == 3 && args[0] == "update") {
    update::Updater updater({.enabled = true,
                             .manifest_url = args[1],
                             .public_key = args[2],
                             .current_version = QUARN_PROGRAM_VERSION,
                             .target = std::string(platform::release_target()),
                             .program = *self});
    auto offer = updater.check();
    if (!offer) return say("update refused: " + offer.error().message, 6);
    if (!*offer) return say("no newer version", 7);
    if (auto installed = updater.download_and_install((*offer)->rid); !installed) {
      return say("update refused: " + installed.error().message, 6);
    }
    return restart(*self);
  }
  if (args == std::vector<std::string>{"report"}) {
    // The program it replaced may still be ending, and a running program's
    // file cannot be removed: the host removes it once its window is up,
    // long after; here it is given a few seconds.
    for (int i = 0; i < 100 && platform::file_exists(update::previous_program(*self)); ++i) {
      update::forget_previous_program(*self);
      if (platform::file_exists(update::previous_program(*self))) Sleep(100);
    }
    const bool kept = platform::file_exists(update::previous_program(*self));
    return say("Quarn " QUARN_PROGRAM_VERSION " running, previous " + std::string(kept ? "kept" : "removed"), 0);
  }
  return say("unknown request", 2);
}
