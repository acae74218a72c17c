// The updater's settings as each program entry builds them: the build's
// manifest address and key, this build's version, and the file the process
// runs from. The test build alone lets QUARN_TEST_MANIFEST_URL and
// QUARN_TEST_PUBLIC_KEY replace the address and the key, so its tests can
// serve releases on loopback signed with a key made for the run.
#pragma once

#include <cstdlib>
#include <string>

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

}  // namespace quarn::app
