// The remote listing contract: one line of POSIX shell text run by the
// remote shell, and the tab-separated lines it prints turned into Entry
// records.
#include <cstdint>

#include "core/ssh/ssh.h"
#include "core/text/number.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::ssh {
namespace {

// Prints the folder, then one line per entry: type (d or f), tab, size and
// modification time of the entry itself (GNU stat, else BSD stat), tab,
// name. Dot-names come first; a pattern that matched nothing is dropped by
// the existence tests, while a dangling link stays.
constexpr std::string_view kListingScript =
    R"script(; pwd; for f in .[!.]* ..?* *; do [ -e "$f" ] || [ -L "$f" ] || continue; if [ -d "$f" ]; then t=d; else t=f; fi; s=$(stat -c '%s %Y' -- "$f" 2>/dev/null || stat -f '%z %m' -- "$f"); printf '%s\t%s\t%s\n' "$t" "$s" "$f"; done)script";

fs::Entry entry_of(std::string_view cwd, std::string_view type, std::string_view stat, std::string_view name) {
  fs::Entry e;
  e.name = std::string(name);
  e.path = std::string(cwd);
  if (cwd.empty() || cwd.back() != '/') e.path.push_back('/');
  e.path += name;
  e.is_dir = type == "d";
  size_t space = stat.find(' ');
  std::string_view size = stat.substr(0, space);
  std::string_view time;
  if (space != std::string_view::npos) {
    time = stat.substr(space + 1);
    time = time.substr(0, time.find(' '));
  }
  // A size or time that is absent or does not parse counts as 0.
  e.size = e.is_dir ? 0 : text::parse_unsigned<std::uint64_t>(size).value_or(0);
  e.modified = text::parse_float(time).value_or(0);
  e.ext = e.is_dir ? std::string() : fs::extension_of(name);
  e.hidden = !name.empty() && name.front() == '.';
  return e;
}

}  // namespace

std::string listing_command(const std::string& path) {
  // Only the exact texts "" and "~" mean home: "~/x" is quoted like any
  // other path, so the remote shell never expands it.
  std::string change = path.empty() || path == "~" ? "cd" : change_folder(path) + " || exit 3";
  return change + std::string(kListingScript);
}

RemoteListing parse_listing(std::string_view output) {
  std::string decoded = text::lossy_utf8(output);
  std::string_view rest = decoded;
  RemoteListing listing;
  bool first = true;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      listing.cwd = std::string(text::trim(line));
      first = false;
      continue;
    }
    size_t tab1 = line.find('\t');
    if (tab1 == std::string_view::npos) continue;
    size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) continue;
    listing.entries.push_back(
        entry_of(listing.cwd, line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)));
  }
  if (first) listing.cwd = "/";
  return listing;
}

void write_json(text::JsonWriter& out, const RemoteListing& listing) {
  out.open_object();
  out.key("cwd").string(listing.cwd);
  out.key("entries");
  write_json(out, listing.entries);
  out.close_object();
}

}  // namespace quarn::ssh
