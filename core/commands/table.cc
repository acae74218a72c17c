/*
 * Maps every command name the page can call to a runner. Each runner decodes its arguments with
 * ArgReader, calls the feature and turns the typed result into a Reply. Where a runner names what
 * it was doing, a bare system failure gets that subject in front. kCommands holds the eighteen
 * entries, each with the thread it runs on. command_table exposes the table and find_command scans
 * it.
 */
#include "core/commands/table.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/args.h"
#include "core/commands/jobs.h"
#include "core/fs/file_ops.h"
#include "core/fs/folder_size.h"
#include "core/fs/list_dir.h"
#include "core/fs/places.h"
#include "core/fs/preview_text.h"
#include "core/openers/openers.h"
#include "core/projects/git_actions.h"
#include "core/projects/git_probe.h"
#include "core/search/search.h"
#include "core/ssh/ssh.h"

namespace quarn {

using nlohmann::json;

namespace {

// Each runner decodes its keys in the table's order, calls the body and
// turns its result into the reply. Keys that are not listed are ignored.

Reply run_places(const json&) { return to_reply(fs::places()); }
Reply run_openers(const json&) { return to_reply(openers::openers()); }
Reply run_ssh_hosts(const json&) { return to_reply(ssh::ssh_hosts()); }

Reply run_list_dir(const json& args) {
  ArgReader in("list_dir", args);
  std::string path;
  bool detect = false;
  // The && stops at the first key that fails to decode, so later keys are never read and the
  // reader's failure is returned.
  if (!(in.string("path", path) && in.boolean("detect", detect))) return in.failure();
  return to_reply(fs::list_dir(path, detect));
}

Reply run_project_info(const json& args) {
  ArgReader in("project_info", args);
  std::vector<std::string> paths;
  if (!in.strings("paths", paths)) return in.failure();
  return to_reply(projects::project_info(paths));
}

Reply run_git_status(const json& args) {
  ArgReader in("git_status", args);
  std::string path;
  if (!in.string("path", path)) return in.failure();
  return to_reply(projects::git_status(path));
}

Reply run_git_sync(const json& args) {
  ArgReader in("git_sync", args);
  std::string path;
  bool pull = false;
  if (!(in.string("path", path) && in.boolean("pull", pull))) return in.failure();
  return to_reply(projects::git_sync(path, pull));
}

Reply run_search(const json& args) {
  ArgReader in("search", args);
  std::string root, query;
  std::uint64_t limit = 0;
  if (!(in.string("root", root) && in.string("query", query) && in.count("limit", limit))) return in.failure();
  return to_reply(search::search(root, query, limit));
}

Reply run_transfer(const json& args) {
  ArgReader in("transfer", args);
  std::vector<std::string> paths;
  std::string dest;
  bool mv = false;
  std::string job;
  // The job id is read with optional_string; an empty id makes run_job run the transfer untracked.
  if (!(in.strings("paths", paths) && in.string("dest", dest) && in.boolean("mv", mv) &&
        in.optional_string("job", job))) {
    return in.failure();
  }
  // The lambda runs inside run_job before run_job returns, so capturing paths and dest by
  // reference holds; mv picks both the job kind and the failure's subject.
  return run_job(job, mv ? "move" : "copy", dest, [&](fs::Progress& progress) {
    // A bare failure becomes, for example, "Can't copy into /d: File exists (os error 17)"; a text
    // that already names its object passes unchanged.
    return to_reply(fs::transfer(paths, dest, mv, progress), (mv ? "Can't move into " : "Can't copy into ") + dest);
  });
}

Reply run_folder_size(const json& args) {
  ArgReader in("folder_size", args);
  std::string path;
  if (!in.string("path", path)) return in.failure();
  // Only a bare system failure gets "Can't measure <path>" in front.
  return to_reply(fs::folder_size(path), "Can't measure " + path);
}

Reply run_ssh_list(const json& args) {
  ArgReader in("ssh_list", args);
  std::string host, path;
  if (!(in.string("host", host) && in.string("path", path))) return in.failure();
  // Remote failures pass on as the ssh layer words them, with no subject added.
  return to_reply(ssh::ssh_list(host, path));
}

Reply run_ssh_download(const json& args) {
  ArgReader in("ssh_download", args);
  std::string host, path;
  if (!(in.string("host", host) && in.string("path", path))) return in.failure();
  return to_reply(ssh::ssh_download(host, path));
}

Reply run_open_in(const json& args) {
  ArgReader in("open_in", args);
  std::string target, path;
  if (!(in.string("target", target) && in.string("path", path))) return in.failure();
  return to_reply(openers::open_in(target, path));
}

Reply run_rename_path(const json& args) {
  ArgReader in("rename_path", args);
  std::string path, new_name;
  if (!(in.string("path", path) && in.string("newName", new_name))) return in.failure();
  return to_reply(fs::rename_path(path, new_name), "Can't rename " + path);
}

Reply run_trash_paths(const json& args) {
  ArgReader in("trash_paths", args);
  std::vector<std::string> paths;
  std::string job;
  if (!(in.strings("paths", paths) && in.optional_string("job", job))) return in.failure();
  // A trash has no destination, so the job's dest is empty; the kind "trash" is what lets its done
  // pairs be undone later.
  return run_job(job, "trash", {}, [&](fs::Progress& progress) {
    return to_reply(fs::trash_paths(paths, progress), "Can't move to the trash");
  });
}

Reply run_make_dir(const json& args) {
  ArgReader in("make_dir", args);
  std::string parent, name;
  if (!(in.string("parent", parent) && in.string("name", name))) return in.failure();
  return to_reply(fs::make_dir(parent, name), "Can't create the folder \"" + name + "\"");
}

Reply run_preview_text(const json& args) {
  ArgReader in("preview_text", args);
  std::string path;
  if (!in.string("path", path)) return in.failure();
  return to_reply(fs::preview_text(path), "Can't read " + path);
}

Reply run_ssh_open(const json& args) {
  ArgReader in("ssh_open", args);
  std::string target, host, path;
  if (!(in.string("target", target) && in.string("host", host) && in.string("path", path))) {
    return in.failure();
  }
  return to_reply(ssh::ssh_open(target, host, path));
}

// Short aliases keep each row of the table on one line.
constexpr RunsOn kMain = RunsOn::main;
constexpr RunsOn kWorker = RunsOn::worker;

// kMain rows run inside the UI thread's request handler and hold up its loop while they run;
// kWorker rows, such as listing, search and transfer, get a pool thread.
constexpr std::array kCommands = {
    Command{"places", "home, user folders and drives", kMain, run_places},
    Command{"openers", "the installed editors and tools", kMain, run_openers},
    Command{"ssh_hosts", "host names of the user's SSH configuration", kMain, run_ssh_hosts},
    Command{"list_dir", "one folder's entries, with project kinds", kWorker, run_list_dir},
    Command{"project_info", "git state of project folders", kWorker, run_project_info},
    Command{"search", "ranked name search under a folder", kWorker, run_search},
    Command{"transfer", "copy or move items into a folder", kWorker, run_transfer},
    Command{"folder_size", "total size of a folder tree", kWorker, run_folder_size},
    Command{"ssh_list", "a remote folder's entries", kWorker, run_ssh_list},
    Command{"ssh_download", "copy a remote item into Downloads", kWorker, run_ssh_download},
    Command{"open_in", "open a local path in another program", kMain, run_open_in},
    Command{"rename_path", "rename an item in place", kMain, run_rename_path},
    Command{"trash_paths", "move items to the trash", kWorker, run_trash_paths},
    Command{"make_dir", "create a folder", kMain, run_make_dir},
    Command{"preview_text", "the start of a text file", kMain, run_preview_text},
    Command{"ssh_open", "open a remote folder in a terminal or editor", kMain, run_ssh_open},
    Command{"git_status", "the git state of each entry of a folder", kWorker, run_git_status},
    Command{"git_sync", "fetch a repository, or pull it fast-forward", kWorker, run_git_sync},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const Command> command_table() { return kCommands; }

const Command* find_command(std::span<const Command> table, std::string_view name) {
  // A linear scan: string_view equality compares whole names, so "List_dir" or "list" finds
  // nothing, and the first equal name wins.
  for (const Command& command : table) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace quarn
