#include "core/projects/detector.h"

#include <array>
#include <string_view>

#include "core/text/text.h"

namespace quarn::projects {
namespace {

struct Marker {
  std::string_view file;
  std::string_view kind;
};

// Order decides between several markers in one folder.
constexpr std::array<Marker, 13> kMarkers = {{
    {"Cargo.toml", "Rust"},
    {"package.json", "Node"},
    {"pyproject.toml", "Python"},
    {"requirements.txt", "Python"},
    {"go.mod", "Go"},
    {"pom.xml", "Java"},
    {"build.gradle", "Java"},
    {"build.gradle.kts", "Kotlin"},
    {"CMakeLists.txt", "C++"},
    {"composer.json", "PHP"},
    {"Gemfile", "Ruby"},
    {"pubspec.yaml", "Dart"},
    {"deno.json", "Deno"},
}};
constexpr std::string_view kGit = ".git";
constexpr std::string_view kDotNet = ".NET";
constexpr int kDotNetScanLimit = 64;

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A solution or project file among the first readable entries.
bool names_dotnet_file(std::string_view raw_name) {
  std::string lowered = text::lower(text::lossy_utf8(raw_name));
  return ends_with(lowered, ".sln") || ends_with(lowered, ".csproj");
}

// Keys under which a listed name may answer a lookup of a marker on a file
// system that ignores case.
std::string caseless_key(std::string_view name) {
  if (text::is_ascii(name)) return text::lower(name);
  return text::fold_case(text::lossy_utf8(name));
}

// What one read of the folder says about each marker, ".git" last: absent,
// present under exactly that name, or present only under another spelling
// (or not known: a listing cut short says nothing of the names it left).
enum class Seen : unsigned char { no, exact, other_case };

struct Scan {
  std::array<Seen, kMarkers.size() + 1> seen{};
  bool dotnet = false;
};

std::string_view marker_name(size_t i) { return i < kMarkers.size() ? kMarkers[i].file : kGit; }

const std::array<std::string, kMarkers.size() + 1>& marker_keys() {
  static const auto keys = [] {
    std::array<std::string, kMarkers.size() + 1> k;
    for (size_t i = 0; i < k.size(); ++i) k[i] = caseless_key(marker_name(i));
    return k;
  }();
  return keys;
}

void note_name(Scan& scan, const std::string& name) {
  const auto& keys = marker_keys();
  std::string key;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string_view marker = marker_name(i);
    if (name == marker) {
      scan.seen[i] = Seen::exact;
      continue;
    }
    // Folding never makes a name much shorter or many times longer.
    if (scan.seen[i] != Seen::no || name.size() + 2 < marker.size() || name.size() > marker.size() * 4) continue;
    if (key.empty()) key = caseless_key(name);
    if (key == keys[i]) scan.seen[i] = Seen::other_case;
  }
}

// The rules in their order, each existence test answered by the system (so
// links are followed and a dangling link counts as absent) but asked only
// for names the folder's own listing shows.
std::optional<std::string> decide(const platform::Dir& folder, const Scan& scan) {
  auto exists = [&](std::string_view marker) { return folder.metadata(marker, /*follow=*/true).ok(); };
  for (size_t i = 0; i < kMarkers.size(); ++i) {
    if (scan.seen[i] != Seen::no && exists(kMarkers[i].file)) return std::string(kMarkers[i].kind);
  }
  if (scan.dotnet) return std::string(kDotNet);
  if (scan.seen[kMarkers.size()] != Seen::no && exists(kGit)) return std::string("Git");
  return std::nullopt;
}

// Without a listing, every rule is asked of the system by path.
std::optional<std::string> decide_by_lookups(const std::string& folder) {
  auto exists = [&](std::string_view marker) {
    return platform::metadata(platform::join(folder, marker), /*follow=*/true).ok();
  };
  for (const Marker& m : kMarkers) {
    if (exists(m.file)) return std::string(m.kind);
  }
  if (exists(kGit)) return std::string("Git");
  return std::nullopt;
}

// At most kDotNetScanLimit readable entries are read, however large the
// folder. A listing that ends within them is complete, so the existence
// tests are asked only for names it showed; otherwise (or when it failed)
// every rule asks the system, through the open folder.
std::optional<std::string> detect_in(platform::Result<platform::Dir> opened, const std::string& full_path) {
  if (!opened) return decide_by_lookups(full_path);
  platform::Dir& folder = *opened;
  Scan scan;
  platform::DirEntry entry;
  int counted = 0;
  while (counted < kDotNetScanLimit && folder.next(entry)) {
    ++counted;
    if (!scan.dotnet && names_dotnet_file(entry.name)) scan.dotnet = true;
    note_name(scan, entry.name);
  }
  if (counted == kDotNetScanLimit || folder.failed()) scan.seen.fill(Seen::other_case);
  return decide(folder, scan);
}

}  // namespace

std::optional<std::string> detect_project(const std::string& folder) {
  return detect_in(platform::Dir::open(folder), folder);
}

std::optional<std::string> detect_project(const platform::Dir& parent, const std::string& name,
                                          const std::string& full_path) {
  return detect_in(parent.open_child(name), full_path);
}

}  // namespace quarn::projects
