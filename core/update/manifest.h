// The release manifest ("latest.json" at the updater's address): the
// version that is out, its notes and date, and for each system the address
// of its program and that program's minisign signature.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/update/version.h"

namespace quarn::update {

// Larger manifests and programs are refused before they are read to the end.
inline constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxProgramBytes = std::size_t{512} << 20;
// A manifest is a few levels deep; deeper nesting is refused unread.
inline constexpr std::size_t kMostManifestNesting = 16;
// A version longer than this is no release's (and would not fit a button).
inline constexpr std::size_t kMostVersionChars = 64;

// Where one system's program is, and its signature file's text.
struct Download {
  std::string url;
  std::string signature;
};

struct Release {
  std::string version;  // as the manifest writes it
  Version parsed;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // a valid RFC 3339 date-time when present
  std::string raw_json;                 // the whole manifest's own text
};

// Reads the manifest's version, notes and date; a release that is not newer
// needs nothing more, so its downloads are read by download_for.
Expected<Release> read_manifest(std::string_view text);

// The download for the system named `target` ("linux-x86_64"): the
// `platforms` entry under that exact key, else under the key followed by a
// hyphen and an installer kind ("linux-x86_64-appimage"), else the top-level
// `url` and `signature` of a manifest without `platforms`.
Expected<Download> download_for(const Release& release, std::string_view target);

// Why `text` is not an RFC 3339 date-time ("2026-12-01T10:00:00Z",
// "2026-12-01T10:00:00.5+01:00"), or nothing when it is one.
std::optional<std::string> rfc3339_problem(std::string_view text);

}  // namespace quarn::update
