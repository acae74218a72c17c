// The updater's settings as each program entry builds them: the build's
// manifest address and key, this build's version, and the file the process
// runs from. The test build alone lets QUARN_TEST_MANIFEST_URL and
// QUARN_TEST_PUBLIC_KEY replace the address and the key, so its tests can
// serve releases on loopback signed with a key made for the run.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/app/identity.h"
#include "core/app/update_settings.h"
#include "core/platform/program_file.h"
#include "core/update/updater.h"

namespace quarn::app {

inline update::UpdaterSettings updater_settings() {
  auto program = platform::program_path();
  update::UpdaterSettings settings{
      .enabled = kUpdaterEnabled,
      .manifest_url = std::string(kManifestUrl),
      .public_key = std::string(kPublicKey),
      .current_version = std::string(kVersion),
      .target = std::string(platform::release_target()),
      .program = program ? *program : std::string(),
  };
#ifdef QUARN_TEST_BUILD
  if (const char* url = std::getenv("QUARN_TEST_MANIFEST_URL")) settings.manifest_url = url;
  if (const char* key = std::getenv("QUARN_TEST_PUBLIC_KEY")) settings.public_key = key;
#endif
  return settings;
}

// The updater's part in a program's start: `--version` answers at once
// with the program's name and version (the restart after an install runs
// the new program so before it replaces the old one); any other start
// means this program started, so the one an install kept is no longer
// needed. True when the program has answered and should end.
inline bool answer_version_or_settle(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[1] == "--version") {
    std::cout << kProductName << " " << kVersion << std::endl;
    return true;
  }
  if (auto program = platform::program_path()) update::forget_previous_program(*program);
  return false;
}

// Starts `program` anew in place of this process. After an install, the
// new program must answer first; when it cannot, the previous one is back
// and starts instead. Returns only when nothing could be started.
inline std::string restart_program(const std::string& program, const std::vector<std::string>& args) {
  if (auto settled = update::settle_before_restart(program); !settled) {
    std::cerr << "Quarn: " << settled.error().message << std::endl;
  }
  auto failed = platform::exec_program(program, args);
  return "cannot start " + program + " again: " + failed.error().message();
}

}  // namespace quarn::app
