/*
 * Turns what git prints into the probe's fields and the per-entry letters. read_branch_status
 * splits one porcelain v2 run into branch, change lines and counts in rev-list's order, and
 * read_git_answers then decodes and trims each answer into a ProjectInfo. read_status groups
 * porcelain v1 -z records by their first path component below a folder prefix, and
 * repository_filter_drivers picks driver names out of a NUL-separated config listing.
 */
#include "core/projects/git_answers.h"

#include <algorithm>
#include <unordered_map>

#include "core/text/number.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::projects {
namespace {

// An answer decoded and trimmed.
std::optional<std::string> text_of(const std::optional<std::string>& answer) {
  if (!answer) return std::nullopt;
  std::string decoded = text::lossy_utf8(*answer);
  return std::string(text::trim(decoded));
}

std::optional<std::string> non_empty(std::optional<std::string> answer) {
  // An empty answer counts as none, so a detached head's empty branch or a blank remote URL is
  // written as null rather than "".
  if (answer && answer->empty()) return std::nullopt;
  return answer;
}

// One porcelain line per changed path; the answer is already trimmed.
std::uint32_t count_lines(const std::optional<std::string>& answer) {
  if (!answer || answer->empty()) return 0;
  std::uint32_t lines = 1;
  for (char c : *answer) lines += c == '\n';
  return lines;
}

std::optional<double> parse_time(const std::optional<std::string>& answer) {
  if (!answer) return std::nullopt;
  return text::parse_float(*answer);
}

}  // namespace

void read_git_answers(const GitAnswers& answers, ProjectInfo& info) {
  info.branch = non_empty(text_of(answers.branch));
  info.dirty = count_lines(text_of(answers.status));
  info.last_commit = parse_time(text_of(answers.last_commit));
  info.remote = non_empty(text_of(answers.remote));
  // "behind<TAB>ahead"; both 0 unless both parse.
  if (auto counts = text_of(answers.counts)) {
    size_t tab = counts->find('\t');
    // Without a tab, or when either half fails to parse, ahead and behind keep the values info
    // already held.
    if (tab != std::string::npos) {
      auto behind = text::parse_unsigned<std::uint32_t>(std::string_view(*counts).substr(0, tab));
      auto ahead = text::parse_unsigned<std::uint32_t>(std::string_view(*counts).substr(tab + 1));
      if (behind && ahead) {
        info.behind = *behind;
        info.ahead = *ahead;
      }
    }
  }
}

void read_branch_status(std::string_view out, GitAnswers& answers, bool& head_detached) {
  constexpr std::string_view kHead = "# branch.head ", kCounts = "# branch.ab +";
  std::string branch, changes;
  std::optional<std::string> counts;
  // Reset first, so output with no head line reports a head that is not detached.
  head_detached = false;
  while (!out.empty()) {
    const size_t end = out.find('\n');
    std::string_view line = out.substr(0, end);
    out.remove_prefix(end == std::string_view::npos ? out.size() : end + 1);
    if (!line.starts_with("# ")) {
      // Each kept change line ends in a newline, so the status answer reads like the first
      // porcelain form.
      if (!line.empty()) changes.append(line).push_back('\n');
    } else if (line.starts_with(kHead)) {
      line.remove_prefix(kHead.size());
      head_detached = line == "(detached)";
      branch = head_detached ? std::string_view() : line;
    } else if (line.starts_with(kCounts)) {
      // "+AHEAD -BEHIND" becomes rev-list's "BEHIND<TAB>AHEAD".
      line.remove_prefix(kCounts.size());
      const size_t space = line.find(" -");
      if (space != std::string_view::npos) {
        // For "# branch.ab +2 -5" the rest is "2 -5", the space is at 1, and counts become "5\t2".
        counts = std::string(line.substr(space + 2)) + "\t" + std::string(line.substr(0, space));
      }
    }
  }
  // Branch and status are always set, possibly empty, so a clean working copy still counts as
  // answered; counts stay unset without an ab line.
  answers.branch = std::move(branch);
  answers.status = std::move(changes);
  answers.counts = std::move(counts);
}

char status_letter(char x, char y) {
  // Both sides unmerged, or added or deleted by both.
  for (const char* conflict : {"DD", "AU", "UD", "UA", "DU", "AA", "UU"}) {
    if (x == conflict[0] && y == conflict[1]) return 'C';
  }
  // Order decides: conflicts first, then untracked, then renames before adds, so "RM" gives R,
  // "AM" gives A, " D" gives D and " M" gives M.
  if (x == '?') return 'U';
  if (x == 'R' || y == 'R') return 'R';
  if (x == 'A' || x == 'C') return 'A';
  if (x == 'D' || y == 'D') return 'D';
  return 'M';
}

std::vector<FileState> read_status(std::string_view prefix, std::string_view rest, size_t& records) {
  struct Seen {
    std::string raw;
    char own = 0;        // the entry's own letter
    std::string inside;  // letters of changes below it
  };
  std::vector<Seen> seen;
  std::unordered_map<std::string, size_t> index;
  records = 0;
  // Four bytes is the least a record holds: two status characters, a space and one path byte.
  while (rest.size() > 3) {
    size_t end = rest.find('\0');
    if (end == std::string_view::npos) end = rest.size();
    std::string_view record = rest.substr(0, end);
    rest.remove_prefix(std::min(rest.size(), end + 1));
    // A malformed record is skipped and is not counted in records.
    if (record.size() < 4 || record[2] != ' ') continue;
    ++records;
    char x = record[0], y = record[1];
    // A rename or copy names its source in the record after it.
    if (x == 'R' || x == 'C' || y == 'R' || y == 'C') {
      size_t source_end = rest.find('\0');
      rest.remove_prefix(source_end == std::string_view::npos ? rest.size() : source_end + 1);
    }
    std::string_view path = record.substr(3);
    // Records outside the folder were already counted and their rename source consumed, so records
    // covers the whole repository.
    if (!path.starts_with(prefix)) continue;
    path.remove_prefix(prefix.size());
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    if (name.empty()) continue;
    // An untracked folder comes as one record, "name/".
    bool own = slash == std::string_view::npos || slash + 1 == path.size();
    auto [slot, added] = index.try_emplace(std::string(name), seen.size());
    if (added) seen.push_back(Seen{std::string(name)});
    Seen* at = &seen[slot->second];
    char letter = status_letter(x, y);
    if (own) {
      at->own = letter;
    } else if (at->inside.find(letter) == std::string::npos) {
      at->inside.push_back(letter);
    }
  }
  std::vector<FileState> states;
  states.reserve(seen.size());
  for (const Seen& s : seen) {
    std::string letter;
    // An own letter outranks changes below; otherwise inside "MD" gives the bullet and inside "D"
    // alone gives D.
    if (s.own) {
      letter = std::string(1, s.own);
    } else if (s.inside.find('C') != std::string::npos) {
      letter = "C";
    } else if (s.inside == "D") {
      letter = "D";
    } else {
      letter = "\u2022";
    }
    states.push_back({text::lossy_utf8(s.raw), std::move(letter)});
  }
  return states;
}

std::vector<std::string> repository_filter_drivers(std::string_view rest) {
  std::vector<std::string> drivers;
  while (!rest.empty()) {
    size_t scope_end = rest.find('\0');
    // A trailing pair without both NULs ends the scan.
    size_t name_end = scope_end == std::string_view::npos ? scope_end : rest.find('\0', scope_end + 1);
    if (name_end == std::string_view::npos) break;
    std::string_view scope = rest.substr(0, scope_end);
    std::string_view name = rest.substr(scope_end + 1, name_end - scope_end - 1);
    rest.remove_prefix(name_end + 1);
    // "filter.<driver>.<key>", the driver free to hold dots of its own.
    size_t first = name.find('.'), last = name.rfind('.');
    // A name with one dot, such as "filter.x", names no driver; "filter.a.b.clean" has its dots at
    // 6 and 10 and gives driver "a.b".
    if (scope == "system" || scope == "global" || first == last) continue;
    std::string driver(name.substr(first + 1, last - first - 1));
    if (std::find(drivers.begin(), drivers.end(), driver) == drivers.end()) drivers.push_back(std::move(driver));
  }
  return drivers;
}

}  // namespace quarn::projects
