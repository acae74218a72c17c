// The updater: asks the release manifest whether a newer version is out,
// and installs it by putting the verified program in place of the running
// one. It remembers the offers it made, so the page names one by its handle.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/text/json.h"
#include "core/update/manifest.h"

namespace quarn::update {

// Fixed when the program is built (the manifest address and the public key
// are build settings); the program file is the one this process runs from.
struct UpdaterSettings {
  bool enabled = true;  // off: the system's package manager updates this copy
  std::string manifest_url;
  std::string public_key;       // see parse_public_key
  std::string current_version;  // the running program's
  std::string target;           // the manifest's name for this system
  std::string program;          // the file an update replaces
};

// What a check that found a newer version hands the page.
struct UpdateOffer {
  std::uint64_t rid = 0;
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  std::string raw_json;
};

// {rid, currentVersion, version, date, body, rawJson}; nothing is null.
void write_json(text::JsonWriter& out, const std::optional<UpdateOffer>& offer);

class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  // Nothing when the manifest's version is not above the running one.
  // Refused before anything is fetched where this copy cannot be replaced.
  Expected<std::optional<UpdateOffer>> check();

  // Downloads the offer's program, verifies its signature and puts it in
  // place of the running program; the caller then restarts.
  Expected<Done> download_and_install(std::uint64_t rid);

  // Built with the updater on: this copy is not the package manager's.
  bool enabled() const { return settings_.enabled; }

 private:
  Expected<Done> may_replace() const;

  UpdaterSettings settings_;
  std::mutex mutex_;  // checks and installs run on workers
  std::map<std::uint64_t, Download> offers_;
  std::uint64_t next_rid_ = 1;
};

}  // namespace quarn::update
