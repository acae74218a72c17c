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

  // Downloads the offer's program, verifies its signature, that the
  // signature names this release (the file and the offered version, newer
  // than the running one) and that the file can be this system's program,
  // and puts it in place of the running program, keeping the running one as
  // previous_program(); the caller then restarts.
  Expected<Done> download_and_install(std::uint64_t rid);

  // Built with the updater on: this copy is not the package manager's.
  bool enabled() const { return settings_.enabled; }

 private:
  Expected<Done> may_replace() const;

  UpdaterSettings settings_;
  std::mutex mutex_;  // checks and installs run on workers
  struct Offer {
    Download download;
    std::string version;
  };
  std::map<std::uint64_t, Offer> offers_;
  std::uint64_t next_rid_ = 1;
};

// Programs are at least this long (an empty or cut file never is one) and
// at most kMaxProgramBytes.
inline constexpr std::size_t kMinProgramBytes = std::size_t{16} << 10;

// Where an install keeps the program it replaced: beside it, until the new
// one has started once.
std::string previous_program(const std::string& program);

// Before a restart after an install: whether the new program starts (it
// runs with --version and must name itself). When it does not, the
// previous program is put back and the sentence says so; with no install
// pending there is nothing to do.
Expected<Done> settle_before_restart(const std::string& program);

// Called by a program that has started: the previous program is no longer
// needed.
void forget_previous_program(const std::string& program);

}  // namespace quarn::update
