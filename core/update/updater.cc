/*
 * Decides whether this copy may replace itself, turns a newer release in the manifest into an
 * offer, and later installs that offer. check must run first: it fetches the manifest, picks this
 * target's download and stores it with the offered version in offers_ under a handle from
 * next_rid_, both guarded by mutex_. download_and_install takes that handle, fetches and verifies
 * the program, matches the signed comment to the offer, checks the bytes, and only then replaces
 * the program file.
 */
#include "core/update/updater.h"

#include "core/platform/executable.h"
#include "core/platform/path_parts.h"
#include "core/platform/process.h"
#include "core/platform/program_file.h"
#include "core/update/download.h"
#include "core/update/signature.h"

namespace quarn::update {
namespace {

// Seconds allowed for each fetch, the third field of its options: the small manifest gets 30, the
// program 600.
constexpr long kManifestSeconds = 30;
constexpr long kProgramSeconds = 600;

// The last part of a download address's path: the released file's name.
std::string file_name_of(std::string_view url) {
  // Query and fragment go first, so "r/quarn?x=1#y" gives "quarn". An address with no slash is its
  // own name, and one ending in a slash gives an empty name.
  url = url.substr(0, url.find_first_of("?#"));
  const auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// Why `bytes` cannot be the program, or nothing.
std::optional<std::string> unusable(std::string_view bytes) {
  // 16 KiB (16384 bytes) is the floor, checked before the platform's own test of what the bytes
  // are.
  if (bytes.size() < kMinProgramBytes) {
    return "it is only " + std::to_string(bytes.size()) + " bytes long, too short for a program";
  }
  return platform::not_a_program(bytes);
}

}  // namespace

// An absent offer is a JSON null. rawJson goes out unquoted, so raw_json must already be valid
// JSON text.
void write_json(text::JsonWriter& out, const std::optional<UpdateOffer>& offer) {
  if (!offer) {
    out.null();
    return;
  }
  out.open_object();
  out.key("rid").number(offer->rid);
  out.key("currentVersion").string(offer->current_version);
  out.key("version").string(offer->version);
  out.key("date").string_or_null(offer->date);
  out.key("body").string_or_null(offer->body);
  out.key("rawJson").raw(offer->raw_json);
  out.close_object();
}

// The checks run in order: updating off, then a folder this user cannot write, then one other
// users can write. A program path with no parent is tested as the folder itself.
Expected<Done> Updater::may_replace() const {
  if (!settings_.enabled) return Error{"this copy of Quarn is updated by the system's package manager"};
  const std::string folder = platform::parent_path(settings_.program).value_or(settings_.program);
  if (!platform::can_write_folder(folder)) {
    return Error{"Quarn is installed in " + folder +
                 ", which this user may not change; the system's package manager updates this copy"};
  }
  // Another user could swap the verified program for their own between the
  // check and the rename (and could replace the program anyway).
  if (platform::others_may_write_folder(folder)) {
    return Error{"Quarn is installed in " + folder +
                 ", which other users may change too; it updates itself only in a folder no other user may change"};
  }
  return Done{};
}

// Everything that needs no network is checked first: replaceability, a present and parseable key,
// and a parseable running version. Equal or older manifest versions give an empty optional, not an
// error. An offer is stored only after the download for this target is found.
Expected<std::optional<UpdateOffer>> Updater::check() {
  if (auto ok = may_replace(); !ok) return ok.error();
  if (settings_.public_key.empty()) return Error{"this build has no public key to verify updates with"};
  if (auto key = parse_public_key(settings_.public_key); !key) return key.error();
  auto current = parse_version(settings_.current_version);
  if (!current) return current.error();

  auto text =
      fetch(settings_.manifest_url, {kMaxManifestBytes, "the release manifest is larger than 1 MiB", kManifestSeconds});
  if (!text) return text.error();
  auto release = read_manifest(*text);
  if (!release) return release.error();
  if (compare_versions(release->parsed, *current) <= 0) return std::optional<UpdateOffer>{};
  auto download = download_for(*release, settings_.target);
  if (!download) return download.error();

  // The lock covers only the handle and the map, so concurrent checks each get their own handle.
  // Handles start at 1 and only grow.
  std::lock_guard lock(mutex_);
  const std::uint64_t rid = next_rid_++;
  offers_[rid] = Offer{std::move(*download), release->version};
  return std::optional<UpdateOffer>{UpdateOffer{rid, settings_.current_version, release->version, release->pub_date,
                                                release->notes, release->raw_json}};
}

// The offer is copied out under the lock, so the lock is not held during the long program fetch.
Expected<Done> Updater::download_and_install(std::uint64_t rid) {
  if (auto ok = may_replace(); !ok) return ok.error();
  Offer offer;
  {
    std::lock_guard lock(mutex_);
    auto it = offers_.find(rid);
    if (it == offers_.end()) return Error{"no update offer " + std::to_string(rid) + "; check for updates again"};
    offer = it->second;
  }
  const Download& download = offer.download;
  auto key = parse_public_key(settings_.public_key);
  if (!key) return key.error();
  auto bytes = fetch(download.url, {kMaxProgramBytes, "the program is larger than 512 MiB", kProgramSeconds});
  if (!bytes) return bytes.error();
  // Nothing unverified is ever written beside the program.
  auto comment = verify_signature(*key, download.signature, *bytes);
  if (!comment) return comment.error();
  // The signature covers the bytes, not what they are offered as: the
  // trusted comment binds them to one file and one version, so an older
  // signed build cannot come back as a newer one.
  auto named = signed_release(*comment);
  if (!named) return named.error();
  // The manifest's version was chosen by check, but only the signed one can be trusted, so the two
  // must be equal.
  if (named->version != offer.version) {
    return Error{"the signature is for version " + named->version + ", but the release manifest offers " +
                 offer.version};
  }
  // The signed file name must equal the last path part of the download address, query removed.
  if (const std::string file = file_name_of(download.url); named->file != file) {
    return Error{"the signature is for the file " + named->file + ", but the download is " + file};
  }
  auto signed_version = parse_version(named->version);
  auto current = parse_version(settings_.current_version);
  // A version that fails to parse counts as not newer. An equal one is refused too: signed 1.2.0
  // against running 1.2.0 compares 0.
  if (!signed_version || !current || compare_versions(*signed_version, *current) <= 0) {
    return Error{"the signed version " + named->version + " is not newer than the running " +
                 settings_.current_version + "; Quarn never goes back to an older version"};
  }
  // Only verified bytes reach this test, and only bytes that pass it reach the file system.
  if (auto problem = unusable(*bytes)) return Error{"the download cannot be Quarn's program: " + *problem};
  // The running program is kept at previous_program(program) while the new bytes take its place.
  if (auto replaced = platform::replace_file(settings_.program, *bytes, previous_program(settings_.program));
      !replaced) {
    return Error{"couldn't replace " + settings_.program + ": " + replaced.error().message()};
  }
  return Done{};
}

}  // namespace quarn::update
