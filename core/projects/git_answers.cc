#include "core/projects/git_answers.h"

#include <algorithm>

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

std::uint32_t parse_count(const std::optional<std::string>& answer) {
  if (!answer) return 0;
  return text::parse_unsigned<std::uint32_t>(*answer).value_or(0);
}

}  // namespace

void read_git_answers(const GitAnswers& answers, ProjectInfo& info) {
  info.branch = non_empty(text_of(answers.branch));
  info.dirty = count_lines(text_of(answers.status));
  info.last_commit = parse_time(text_of(answers.last_commit));
  info.remote = non_empty(text_of(answers.remote));
  info.ahead = parse_count(text_of(answers.ahead));
}

std::vector<std::string> repository_filter_drivers(std::string_view rest) {
  std::vector<std::string> drivers;
  while (!rest.empty()) {
    size_t scope_end = rest.find('\0');
    size_t name_end = scope_end == std::string_view::npos ? scope_end : rest.find('\0', scope_end + 1);
    if (name_end == std::string_view::npos) break;
    std::string_view scope = rest.substr(0, scope_end);
    std::string_view name = rest.substr(scope_end + 1, name_end - scope_end - 1);
    rest.remove_prefix(name_end + 1);
    // "filter.<driver>.<key>", the driver free to hold dots of its own.
    size_t first = name.find('.'), last = name.rfind('.');
    if (scope == "system" || scope == "global" || first == last) continue;
    std::string driver(name.substr(first + 1, last - first - 1));
    if (std::find(drivers.begin(), drivers.end(), driver) == drivers.end()) drivers.push_back(std::move(driver));
  }
  return drivers;
}

}  // namespace quarn::projects
