// POSIX desktops: the freedesktop.org Trash. An item on the same file system
// as the home trash goes there by our own hand: its .trashinfo is created
// exclusively first (the name it takes is the name in the trash), then the
// item is renamed in without replacing anything, so the record can be named
// for a later restore. Anything else goes through GIO, which finds the trash
// of the item's own file system; GIO never copies: where no trash can take
// an item (a tmpfs, another user's mount) it fails with its own message.
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "core/platform/file_ops.h"
#include "core/platform/posix/unique_fd.h"
#include "core/platform/trash.h"
#include "core/text/percent.h"

namespace quarn::platform {

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";

// The user's data folder as the environment names it now (GLib's own answer
// is fixed at its first call): XDG_DATA_HOME when absolute, else under HOME.
std::string home_trash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/Trash";
  return std::string(g_get_user_data_dir()) + "/Trash";
}

bool make_private_dir(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

std::string last_part(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path;
  size_t slash = path.rfind('/', end);
  return path.substr(slash == std::string::npos ? 0 : slash + 1,
                     end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* here = g_get_current_dir();
  std::string out = std::string(here) + "/" + path;
  g_free(here);
  return out;
}

// Trashes one item into the home trash; empty when that trash cannot take
// it (another file system, no trash folder), the record's path when done,
// or the failure.
std::optional<Result<std::string>> into_home_trash(const std::string& path) {
  const std::string trash = home_trash();
  g_mkdir_with_parents(trash.c_str(), 0700);
  if (!make_private_dir(trash + "/files") || !make_private_dir(trash + "/info")) return std::nullopt;
  struct stat item, files;
  if (::lstat(path.c_str(), &item) != 0) return Result<std::string>(last_error());
  if (::stat((trash + "/files").c_str(), &files) != 0 || files.st_dev != item.st_dev) return std::nullopt;

  char date[32];
  std::time_t now = std::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string record_text =
      "[Trash Info]\nPath=" + text::percent_encoded_path(absolute(path)) + "\nDeletionDate=" + date + "\n";

  const std::string name = last_part(path);
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    const std::string record = trash + "/info/" + candidate + std::string(kInfoSuffix);
    Status made = create_file(record, record_text);
    if (!made) {
      if (is_already_exists(made.error())) continue;
      return Result<std::string>(made.error());
    }
    Status moved = rename_no_replace(path, trash + "/files/" + candidate);
    if (moved) return Result<std::string>(record);
    ::unlink(record.c_str());
    if (!is_already_exists(moved.error())) return Result<std::string>(moved.error());
  }
  return Result<std::string>(OsError{EEXIST});
}

bool through_gio(const std::string& path, std::string& failure) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  gboolean trashed = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (trashed) return true;
  failure = error ? error->message : "The item could not be moved to the trash";
  if (error) g_error_free(error);
  return false;
}

// The value of `key` in a .trashinfo's text.
std::optional<std::string> info_value(const std::string& text, std::string_view key) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
      return std::string(line.substr(key.size() + 1));
    }
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace

TrashOutcome move_to_trash(const std::vector<std::string>& paths) {
  TrashOutcome outcome;
  for (const std::string& path : paths) {
    if (auto home = into_home_trash(path)) {
      if (*home) {
        outcome.records.push_back(**home);
        continue;
      }
      // A missing item is worded as the trash would word it.
      if (home->error().code != ENOENT && home->error().code != ENOTDIR) {
        return {false, home->error().message(), std::move(outcome.records)};
      }
    }
    std::string failure;
    if (!through_gio(path, failure)) return {false, failure, std::move(outcome.records)};
    outcome.records.emplace_back();
  }
  return outcome;
}

RestoreOutcome restore_from_trash(const std::string& record) {
  auto refuse = [](std::string why) { return RestoreOutcome{false, {}, std::move(why)}; };
  const std::string info_dir = parent_of(record);
  const std::string file = last_part(record);
  if (last_part(info_dir) != "info" || file.size() <= kInfoSuffix.size() ||
      file.compare(file.size() - kInfoSuffix.size(), kInfoSuffix.size(), kInfoSuffix) != 0) {
    return refuse("This is not an item of the trash.");
  }
  const std::string trash = parent_of(info_dir);
  const std::string trashed = trash + "/files/" + file.substr(0, file.size() - kInfoSuffix.size());

  posix::UniqueFd fd(::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok()) return refuse("The trash no longer holds this item.");
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0 && text.size() < 65536;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  auto encoded = info_value(text, "Path");
  std::optional<std::string> original = encoded ? text::percent_decoded(*encoded) : std::nullopt;
  if (text.rfind("[Trash Info]", 0) != 0 || !original || original->empty()) {
    return refuse("The trash's record of this item is unreadable.");
  }
  // A trash on another file system keeps paths relative to its top folder.
  if ((*original)[0] != '/') *original = parent_of(trash) + ("/" + *original);

  struct stat st;
  if (::lstat(trashed.c_str(), &st) != 0) return refuse("The trash no longer holds this item.");
  Status moved = rename_no_replace(trashed, *original);
  if (!moved) {
    const std::string name = last_part(*original);
    if (is_already_exists(moved.error())) {
      return refuse("Can't restore " + name + ": something else is at " + *original + " now.");
    }
    return refuse("Can't restore " + name + ": " + moved.error().message());
  }
  ::unlink(record.c_str());
  return {true, *original, {}};
}

}  // namespace quarn::platform
