// What the page asks of a repository beyond the probe: the git state of
// each entry of a shown folder, and fetch and fast-forward pull, each run
// with the probe's neutral settings so the repository's own programs never
// run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/projects/git_answers.h"
#include "core/text/json.h"

namespace quarn::projects {

// git_status's reply for one shown folder.
struct FolderGitStatus {
  bool repo = false;                   // the folder lies in a repository
  std::vector<FileState> entries;      // changed entries only
  std::optional<std::string> stopped;  // why the states were left out, when they were
};

// The states of the entries of `folder`, from one status run in the
// repository that holds it; none, and no git run, outside a repository.
// Gives up past kStatusTimeLimit or kStatusRecordLimit, saying so.
FolderGitStatus git_status(const std::string& folder);

// {"repo", "entries": [{"name", "letter"}], "stopped"}
void write_json(text::JsonWriter& out, const FolderGitStatus& status);
void write_json(text::JsonWriter& out, const FileState& state);

// git_sync's reply for one repository.
struct SyncResult {
  std::string path;
  // "fetched", "pulled", "up to date", "skipped" or "failed".
  std::string outcome;
  std::optional<std::string> reason;  // why it was skipped or failed
};

// Fetches the repository at `folder` from its upstream's remote (or
// origin), and with `pull` then fast-forwards its branch when the working
// copy is clean, behind and not diverged. Never merges, rebases or stashes;
// at most four of these run at once in the whole program.
SyncResult git_sync(const std::string& folder, bool pull);

// {"path", "outcome", "reason"}
void write_json(text::JsonWriter& out, const SyncResult& result);

}  // namespace quarn::projects
