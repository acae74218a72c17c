// What a long file operation tells whoever watches it from another thread:
// how far it got, the name it is at, and what it did so far (so it can be
// undone), and the flag that asks it to stop. The operation owns nothing
// here; the caller keeps the record alive until the operation answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/file_ops.h"

namespace quarn::fs {

// One item done: where it was and where it is now (for a trash, the
// trash's record of it, empty when the trash keeps none we can name).
struct DonePair {
  std::string source;
  std::string target;
};

class Progress {
 public:
  // Entries and bytes of the current item's copy, and its stop flag.
  platform::CopyWatch copy;

  std::atomic<std::uint64_t> items_done{0};
  std::atomic<std::uint64_t> items_total{0};
  std::atomic<std::uint64_t> bytes_total{0};
  // Bytes done: the copy's own count (a rename moves none).
  std::uint64_t bytes_done() const { return copy.bytes.load(); }

  void cancel() { copy.cancel = true; }
  bool cancelled() const { return copy.cancel.load(); }

  void set_current(const std::string& name) {
    std::lock_guard lock(mutex_);
    current_ = name;
  }
  std::string current() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  void add_done(DonePair pair) {
    std::lock_guard lock(mutex_);
    done_.push_back(std::move(pair));
  }
  std::vector<DonePair> done() const {
    std::lock_guard lock(mutex_);
    return done_;
  }

 private:
  mutable std::mutex mutex_;
  std::string current_;
  std::vector<DonePair> done_;
};

}  // namespace quarn::fs
