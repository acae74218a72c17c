/*
 * Keeps the process's jobs in one list behind one mutex. start registers a running record that
 * shares a Progress with the work. finish and cancel touch only a running record of that id.
 * list_json reports every record with its live counts, oldest first. undo replays the done pairs
 * of a finished move or trash backwards. run_job ties start, the work and finish together, picking
 * the end state from the reply and the cancel mark.
 */
#include "core/commands/jobs.h"

#include <algorithm>
#include <cstdlib>

#include "core/fs/file_ops.h"
#include "core/text/json.h"
#include "core/text/text.h"

namespace quarn {

namespace {

const char* state_name(JobState state) {
  switch (state) {
    case JobState::running: return "running";
    case JobState::done: return "done";
    case JobState::cancelled: return "cancelled";
    case JobState::failed: return "failed";
  }
  // Reached only for a value outside the four named states.
  return "failed";
}

// A move or trash that moved anything can be put back, whatever ended it.
bool undoable(const Job& job) {
  return job.state != JobState::running && !job.undone && (job.kind == "move" || job.kind == "trash") &&
         !job.progress->done().empty();
}

}  // namespace

Expected<std::shared_ptr<fs::Progress>> JobRegistry::start(const std::string& id, const std::string& kind,
                                                           const std::string& dest) {
  std::lock_guard lock(mutex_);
  // A finished job with the same id does not block the start: it is erased next, and its undo
  // record goes with it.
  for (const Job& job : jobs_) {
    if (job.id == id && job.state == JobState::running) return Error{"A job with this id is running already."};
  }
  std::erase_if(jobs_, [&](const Job& job) { return job.id == id; });
  std::size_t finished =
      std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.state != JobState::running; });
  // Drops finished records from the front, oldest first, until fewer than kKeptFinished remain;
  // running ones are skipped and never dropped. With 32 finished, the first finished one is erased
  // and 31 stay beside the new running job.
  for (auto it = jobs_.begin(); finished >= kKeptFinished && it != jobs_.end();) {
    if (it->state != JobState::running) {
      it = jobs_.erase(it);
      --finished;
    } else {
      ++it;
    }
  }
  auto progress = std::make_shared<fs::Progress>();
#ifdef QUARN_TEST_BUILD
  // Lets the page's tests stop a copy part way whatever the disk's speed.
  if (const char* pause = std::getenv("QUARN_TEST_COPY_PAUSE_MS")) {
    progress->copy.pause_per_chunk_ms = static_cast<unsigned>(std::strtoul(pause, nullptr, 10));
  }
#endif
  // The registry and the work share this Progress, so list_json can read its counts while the work
  // runs outside the lock.
  jobs_.push_back(Job{id, kind, dest, JobState::running, {}, false, progress});
  return progress;
}

void JobRegistry::finish(const std::string& id, JobState state, const std::string& message) {
  std::lock_guard lock(mutex_);
  for (Job& job : jobs_) {
    // Only a running record changes; a second finish for the same id does nothing.
    if (job.id == id && job.state == JobState::running) {
      job.state = state;
      job.message = message;
    }
  }
}

bool JobRegistry::cancel(const std::string& id) {
  std::lock_guard lock(mutex_);
  for (Job& job : jobs_) {
    if (job.id == id && job.state == JobState::running) {
      // Only sets the cancel mark, which the work has to notice; the record stays running until
      // run_job calls finish.
      job.progress->cancel();
      return true;
    }
  }
  return false;
}

std::string JobRegistry::list_json() const {
  std::lock_guard lock(mutex_);
  std::string out;
  text::JsonWriter w(out);
  w.open_object();
  w.key("jobs").open_array();
  for (const Job& job : jobs_) {
    // The work may still be changing these counts, so each one is loaded separately and the fields
    // of one listing need not agree with each other.
    const fs::Progress& p = *job.progress;
    w.open_object();
    w.key("id").string(job.id);
    w.key("kind").string(job.kind);
    w.key("dest").string(job.dest);
    w.key("state").string(state_name(job.state));
    w.key("itemsDone").number(p.copy.entries.load());
    w.key("itemsTotal").number(p.items_total.load());
    w.key("bytesDone").number(p.bytes_done());
    w.key("bytesTotal").number(p.bytes_total.load());
    w.key("current").string(p.current());
    w.key("message").string(job.message);
    w.key("undoable").boolean(undoable(job));
    w.key("done").open_array();
    for (const fs::DonePair& pair : p.done()) {
      w.open_object();
      w.key("source").string(pair.source);
      w.key("target").string(pair.target);
      w.close_object();
    }
    w.close_array();
    w.close_object();
  }
  w.close_array();
  w.close_object();
  return out;
}

Expected<Done> JobRegistry::undo(const std::string& id) {
  std::vector<fs::DonePair> pairs;
  std::string kind;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.id == id; });
    if (it == jobs_.end()) return Error{"There is nothing to undo: that operation is no longer known."};
    if (!undoable(*it)) return Error{"This operation can't be undone."};
    it->undone = true;  // once: a second undo must not move things again
    // The pairs are copied so the moves back run outside the lock; the record stays marked undone
    // even when putting back fails below.
    pairs = it->progress->done();
    kind = it->kind;
  }
  // Last moved, first put back: after moving A then B, B is restored before A.
  std::reverse(pairs.begin(), pairs.end());
  if (kind == "move") return fs::move_back(pairs);
  for (const fs::DonePair& pair : pairs) {
    // Stops at the first item that has no trash record; items restored before it in this order
    // stay restored.
    if (pair.target.empty()) {
      return Error{"Can't restore " + text::lossy_utf8(pair.source) + ": the trash kept no record of it we can use."};
    }
    auto restored = fs::restore_trashed(pair.target);
    if (!restored) return Error{restored.error().message};
  }
  return Done{};
}

Reply run_job(const std::string& id, const std::string& kind, const std::string& dest,
              const std::function<Reply(fs::Progress&)>& work) {
  // With no id nothing is registered: the work gets a throwaway Progress, and no listing, cancel
  // or undo can reach it.
  if (id.empty()) {
    fs::Progress unwatched;
    return work(unwatched);
  }
  auto progress = jobs().start(id, kind, dest);
  if (!progress) return Reply::error(progress.error().message);
  Reply reply = work(**progress);
  // A failed reply counts as cancelled only when the cancel mark is set; an ok reply is done even
  // if a cancel came too late to stop it.
  JobState state = reply.ok ? JobState::done : (*progress)->cancelled() ? JobState::cancelled : JobState::failed;
  // A success keeps an empty message; a failure keeps its error sentence for the listing.
  jobs().finish(id, state, reply.ok ? std::string() : reply.text);
  return reply;
}

JobRegistry& jobs() {
  // A function-local static is built once, on the first call, even when several threads call at
  // once.
  static JobRegistry registry;
  return registry;
}

}  // namespace quarn
