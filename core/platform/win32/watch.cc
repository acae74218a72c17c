// Windows: folders are not watched yet; every add() says so, and the page
// refreshes by hand.
#include <windows.h>

#include "core/platform/watch.h"

namespace quarn::platform {

struct FolderWatcher::State {};

FolderWatcher::FolderWatcher(std::chrono::milliseconds, std::function<void(const std::string&)>)
    : state_(std::make_unique<State>()) {}
FolderWatcher::~FolderWatcher() = default;

Status FolderWatcher::add(const std::string&) { return OsError{ERROR_NOT_SUPPORTED}; }

void FolderWatcher::remove(const std::string&) {}

bool is_watch_limit(const OsError&) { return false; }

}  // namespace quarn::platform
