// How the git probe reads what git prints: the answers to its questions
// become a record's fields, and the repository's config listing names the
// filter drivers to switch off. Text from a repository of anyone's making,
// so these take any bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/projects/git_probe.h"

namespace quarn::projects {

// git's standard output for each question, as printed; nothing where git
// could not answer.
struct GitAnswers {
  std::optional<std::string> branch;       // branch --show-current
  std::optional<std::string> status;       // status --porcelain
  std::optional<std::string> last_commit;  // log -1 --format=%ct
  std::optional<std::string> remote;       // remote get-url origin
  std::optional<std::string> counts;       // rev-list --left-right --count @{u}...HEAD
};

// The branch, status and counts answers from the output of one run of
// `status --porcelain=v2 --branch --ahead-behind`: the "# branch.head" line
// names the branch, "# branch.ab +AHEAD -BEHIND" gives the counts (left
// unanswered without one, as rev-list fails without an upstream), and each
// other line is a change, as many as the first form of porcelain prints.
// Detached is an empty branch; `head_detached` says the head line read
// "(detached)", which a branch may also be named.
void read_branch_status(std::string_view out, GitAnswers& answers, bool& head_detached);

// Sets the branch, dirty count, last commit time, remote, ahead and behind
// counts of `info` from the answers (decoded lossily, trimmed).
void read_git_answers(const GitAnswers& answers, ProjectInfo& info);

// The filter drivers the repository's own config defines, in first-seen
// order, from the output of `git config -z --show-scope --name-only
// --get-regexp ^filter\.` (pairs of scope and name, each ended by a NUL);
// drivers of the system's and the user's config are left out.
std::vector<std::string> repository_filter_drivers(std::string_view listed);

// One shown entry's git state: its name (decoded as the listing decodes
// names) and its letter: "M" modified, "A" added, "D" deleted, "R" renamed,
// "U" untracked, "C" conflicted; a folder that holds changes of several
// kinds is "•" (it is "C" when one of them is a conflict, "D" when all are
// deletions).
struct FileState {
  std::string name;
  std::string letter;
};

// The letter of one porcelain record's two status characters.
char status_letter(char index, char worktree);

// The states of the entries of the folder `prefix` ("" for the repository's
// top, else its path inside the repository ending with "/") from the output
// of `git status --porcelain=v1 -z`, in first-seen order. Records outside
// the folder are left out. Sets `records` to the number of records read.
std::vector<FileState> read_status(std::string_view prefix, std::string_view out, size_t& records);

}  // namespace quarn::projects
