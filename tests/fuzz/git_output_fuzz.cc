// The git probe's reading of git's output, on anything a repository could
// make git print: the input is cut at each 0x01 byte into the answers to
// the five questions and the config listing (the status answer also read as
// status's second form with the branch), and the whole input is also
// read as the output of `status --porcelain=v1 -z`; the records are written
// as JSON, which must read back as JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/projects/git_actions.h"
#include "core/projects/git_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (std::size_t at = 0; parts.size() < 6;) {
    const std::size_t cut = text.find('\x01', at);
    parts.emplace_back(text.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
    if (cut == std::string_view::npos) break;
    at = cut + 1;
  }
  parts.resize(6);
  quarn::projects::GitAnswers answers{parts[0], parts[1], parts[2], parts[3], parts[4]};
  quarn::projects::ProjectInfo info;
  info.path = "/repo";
  info.git = true;
  quarn::projects::read_git_answers(answers, info);
  // The same text as the one status run that also names the branch.
  quarn::projects::GitAnswers folded;
  bool detached = false;
  quarn::projects::read_branch_status(parts[1], folded, detached);
  quarn::projects::read_git_answers(folded, info);
  for (const std::string& driver : quarn::projects::repository_filter_drivers(parts[5])) {
    if (driver.find('\0') != std::string::npos) __builtin_trap();
  }
  std::string out;
  quarn::text::JsonWriter writer(out);
  write_json(writer, info);
  if (!nlohmann::json::accept(out)) __builtin_trap();
  std::size_t records = 0;
  quarn::projects::FolderGitStatus status{true, quarn::projects::read_status(parts[0], text, records), std::nullopt};
  for (const auto& state : status.entries) {
    if (state.name.empty() || state.name.find('/') != std::string::npos) __builtin_trap();
  }
  out.clear();
  quarn::text::JsonWriter status_writer(out);
  write_json(status_writer, status);
  if (!nlohmann::json::accept(out)) __builtin_trap();
  return 0;
}
