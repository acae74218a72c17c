// Long file operations as jobs the page can follow, stop and undo. A command
// given a "job" key (an id the page chose) registers its work here under
// that id; the page polls jobs:list while it runs and may ask jobs:cancel.
// A finished job stays listed for a while with what it did, so jobs:undo can
// put back what a move or a trash moved; the registry keeps the paths as
// the system gave them, which the page's text could not carry intact.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/reply.h"
#include "core/fs/progress.h"

namespace quarn {

enum class JobState { running, done, cancelled, failed };

struct Job {
  std::string id;
  std::string kind;  // "copy", "move" or "trash"
  std::string dest;  // the folder being filled; empty for a trash
  JobState state = JobState::running;
  std::string message;  // the failure or cancel sentence once finished
  bool undone = false;
  std::shared_ptr<fs::Progress> progress;
};

class JobRegistry {
 public:
  // The most finished jobs kept for listing and undo; older ones are dropped.
  static constexpr std::size_t kKeptFinished = 32;

  // Registers a running job and gives the record its work counts in; an id
  // already running gets an error.
  Expected<std::shared_ptr<fs::Progress>> start(const std::string& id, const std::string& kind,
                                                const std::string& dest);
  void finish(const std::string& id, JobState state, const std::string& message);
  // False when no running job has this id.
  bool cancel(const std::string& id);
  // {"jobs": [{"id", "kind", "dest", "state", "itemsDone", "itemsTotal", "bytesDone", "bytesTotal",
  // "current", "message", "undoable", "done": [{"source", "target"}]}]}, oldest first.
  std::string list_json() const;
  // Puts back what the finished move or trash `id` moved, last item first.
  Expected<Done> undo(const std::string& id);

 private:
  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
};

// The one registry of this process.
JobRegistry& jobs();

// Runs `work` as the job `id` of the registry (or, with an empty id, with a
// record no one watches) and answers its reply; the job ends done, cancelled
// (a failure after a cancel) or failed.
Reply run_job(const std::string& id, const std::string& kind, const std::string& dest,
              const std::function<Reply(fs::Progress&)>& work);

}  // namespace quarn
