#include "core/commands/host_services.h"

#include <algorithm>

#include "core/commands/args.h"
#include "core/commands/jobs.h"
#include "core/fs/file_ops.h"
#include "core/openers/open_with.h"
#include "core/platform/dir.h"
#include "core/text/text.h"

namespace quarn {

using nlohmann::json;

namespace {

Reply run_check_update(const HostServices& services, const json&) { return services.check_update(); }

Reply run_download_and_install(const HostServices& services, const json& args) {
  ArgReader in("updater:download_and_install", args);
  std::uint64_t rid = 0;
  if (!in.count("rid", rid)) return in.failure();
  return services.download_and_install(rid);
}

Reply run_restart(const HostServices& services, const json&) { return services.restart(); }

Reply no_clipboard() { return Reply::error("The desktop clipboard is not available in this build."); }

Reply run_put_files(const HostServices& services, const json& args) {
  ArgReader in("clipboard:put_files", args);
  std::vector<std::string> paths;
  bool cut = false;
  if (!(in.strings("paths", paths) && in.boolean("cut", cut))) return in.failure();
  if (!services.put_files) return no_clipboard();
  return services.put_files(paths, cut);
}

Reply run_clipboard_files(const HostServices& services, const json&) {
  if (!services.take_files) return no_clipboard();
  auto files = services.take_files();
  if (!files) return Reply::error(files.error().message);
  if (!*files) return Reply::value("null");
  return to_reply(**files);
}

// Copies (or for a cut, moves) the files into `dest` as the job `job` (none
// when empty): {"cut", "done", "targets"}, the targets being the names the
// items got, free names included.
Reply paste_files(const ClipboardFiles& clip, const std::string& dest, const std::string& job) {
  // A list naming a file that is gone is refused whole, before anything moves.
  for (const std::string& path : clip.paths) {
    if (!platform::metadata(path, false)) {
      return Reply::error("Can't paste " + text::lossy_utf8(path) + ": it no longer exists.");
    }
  }
  return run_job(job, clip.cut ? "move" : "copy", dest, [&](fs::Progress& progress) {
    auto done = fs::transfer(clip.paths, dest, clip.cut, progress);
    if (!done) return Reply::error(done.error().message);
    std::string out;
    text::JsonWriter writer(out);
    writer.open_object();
    writer.key("cut").boolean(clip.cut);
    writer.key("done").number(*done);
    writer.key("targets").open_array();
    for (const fs::DonePair& pair : progress.done()) writer.string(pair.target);
    writer.close_array();
    writer.close_object();
    return Reply::value(std::move(out));
  });
}

// The files are read again here rather than taken from the page: the page
// holds paths as text, and a name that is not UTF-8 would not survive it.
Reply run_paste(const HostServices& services, const json& args) {
  ArgReader in("clipboard:paste", args);
  std::string dest, job;
  if (!(in.string("dest", dest) && in.optional_string("job", job))) return in.failure();
  if (!services.take_files) return no_clipboard();
  auto files = services.take_files();
  if (!files) return Reply::error(files.error().message);
  if (!*files) return Reply::error("The clipboard holds no files.");
  Reply reply = paste_files(**files, dest, job);
  if (reply.ok && (*files)->cut && services.forget_cut) services.forget_cut();
  return reply;
}

// A drop from another program copies, or with `mv` moves, what its drag carried.
Reply run_drop(const HostServices& services, const json& args) {
  ArgReader in("drop:paste", args);
  std::string dest, job;
  bool mv = false;
  if (!(in.string("dest", dest) && in.boolean("mv", mv) && in.optional_string("job", job))) return in.failure();
  if (!services.take_dropped) return no_clipboard();
  auto files = services.take_dropped();
  if (!files) return Reply::error(files.error().message);
  if (!*files) return Reply::error("The drop carried no files.");
  ClipboardFiles dropped = std::move(**files);
  // The folder itself dropped on itself stays where it is.
  std::erase(dropped.paths, dest);
  dropped.cut = mv;
  return paste_files(dropped, dest, job);
}

Reply run_applications(const HostServices&, const json& args) {
  ArgReader in("open_with:applications", args);
  std::string path;
  if (!in.string("path", path)) return in.failure();
  return to_reply(openers::applications(path));
}

Reply run_open_with(const HostServices&, const json& args) {
  ArgReader in("open_with:open", args);
  std::string id;
  std::string path;
  if (!(in.string("id", id) && in.string("path", path))) return in.failure();
  return to_reply(openers::open_with(id, path));
}

Reply run_choose_application(const HostServices& services, const json& args) {
  ArgReader in("open_with:choose", args);
  std::string path;
  if (!in.string("path", path)) return in.failure();
  if (!services.choose_application) return Reply::error("Choosing another application is not available in this build.");
  return services.choose_application(path);
}

Reply run_watch(const HostServices& services, const json& args) {
  ArgReader in("watch:set", args);
  std::vector<std::string> paths;
  if (!in.strings("paths", paths)) return in.failure();
  if (!services.watch_folders) return Reply::error("Watching folders is not available in this build.");
  return services.watch_folders(paths);
}

Reply run_jobs_list(const HostServices&, const json&) { return Reply::value(jobs().list_json()); }

Reply run_jobs_cancel(const HostServices&, const json& args) {
  ArgReader in("jobs:cancel", args);
  std::string id;
  if (!in.string("id", id)) return in.failure();
  // A job that ended meanwhile needs no stop: the answer says whether one was asked.
  return Reply::value(jobs().cancel(id) ? "true" : "false");
}

Reply run_jobs_undo(const HostServices&, const json& args) {
  ArgReader in("jobs:undo", args);
  std::string id;
  if (!in.string("id", id)) return in.failure();
  return to_reply(jobs().undo(id));
}

Reply run_remove_new_folder(const HostServices&, const json& args) {
  ArgReader in("undo:remove_folder", args);
  std::string path;
  if (!in.string("path", path)) return in.failure();
  return to_reply(fs::remove_new_folder(path));
}

Reply run_trash_restore(const HostServices&, const json& args) {
  ArgReader in("trash:restore", args);
  std::string record;
  if (!in.string("record", record)) return in.failure();
  return to_reply(fs::restore_trashed(record));
}

// A check or an installer download may take seconds: never on the UI thread.
constexpr ServiceOperation kOperations[] = {
    {"updater:check", RunsOn::worker, run_check_update},
    {"updater:download_and_install", RunsOn::worker, run_download_and_install},
    {"process:restart", RunsOn::main, run_restart},
    // Reading the clipboard waits for the program that owns it.
    {"clipboard:put_files", RunsOn::main, run_put_files},
    {"clipboard:files", RunsOn::worker, run_clipboard_files},
    {"clipboard:paste", RunsOn::worker, run_paste},
    {"drop:paste", RunsOn::worker, run_drop},
    {"open_with:applications", RunsOn::worker, run_applications},
    {"open_with:open", RunsOn::worker, run_open_with},
    // The worker waits while the user chooses.
    {"open_with:choose", RunsOn::worker, run_choose_application},
    // Adding a watch never waits on the disk's contents; the order of the calls is kept.
    {"watch:set", RunsOn::main, run_watch},
    // Jobs answer at once; putting things back may move whole trees.
    {"jobs:list", RunsOn::main, run_jobs_list},
    {"jobs:cancel", RunsOn::main, run_jobs_cancel},
    {"jobs:undo", RunsOn::worker, run_jobs_undo},
    {"trash:restore", RunsOn::worker, run_trash_restore},
    {"undo:remove_folder", RunsOn::main, run_remove_new_folder},
};

Reply no_updater() { return Reply::error("The updater is not available in this build."); }

}  // namespace

void write_json(text::JsonWriter& out, const ClipboardFiles& files) {
  out.open_object();
  out.key("paths").open_array();
  for (const std::string& path : files.paths) out.string(path);
  out.close_array();
  out.key("cut").boolean(files.cut);
  out.close_object();
}

const HostServices& unavailable_services() {
  static const HostServices services{
      .check_update = no_updater,
      .download_and_install = [](std::uint64_t) { return no_updater(); },
      .restart = [] { return Reply::error("Restarting is not available in this build."); },
  };
  return services;
}

std::span<const ServiceOperation> service_operations() { return kOperations; }

bool is_service_name(std::string_view name) { return name.find(':') != std::string_view::npos; }

const ServiceOperation* find_service_operation(std::string_view name) {
  auto it = std::find_if(std::begin(kOperations), std::end(kOperations),
                         [name](const ServiceOperation& op) { return op.name == name; });
  return it == std::end(kOperations) ? nullptr : &*it;
}

}  // namespace quarn
