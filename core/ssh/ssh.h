// Remote folders over SSH: the host names of the user's SSH configuration,
// a remote folder's listing, downloads, and opening a remote folder in a
// terminal or the editor. Connecting, users, ports and keys are the OpenSSH
// client's business: a host text is passed through unchanged, always after
// "--", so it can never be read as an option.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/fs/entry.h"
#include "core/text/json.h"

namespace quarn::ssh {

struct RemoteListing {
  std::string cwd;  // the folder as the remote shell names it
  std::vector<fs::Entry> entries;
};

// The names on the Host lines of ~/.ssh/config, in file order, patterns
// left out. Never fails: any problem gives none.
std::vector<std::string> ssh_hosts();

// One remote folder ("" and "~" are the home folder).
Expected<RemoteListing> ssh_list(const std::string& host, const std::string& path);

// Copies a remote file or folder into the Downloads folder under a free
// name; answers the local path (as text).
Expected<std::string> ssh_download(const std::string& host, const std::string& path);

// Opens the remote folder in a terminal ("terminal") or the editor
// ("vscode"), or says why not.
Expected<Done> ssh_open(const std::string& target, const std::string& host, const std::string& path);

// `text` in single quotes for a POSIX shell, each ' inside written '\''.
std::string shell_quote(std::string_view text);

// The remote shell's command that enters the folder `path`: "cd -- QUOTED".
std::string change_folder(std::string_view path);

// The words of the Host lines of a configuration file's content; [] when it
// is not UTF-8.
std::vector<std::string> config_hosts(std::string_view content);

// The remote command that lists `path`: the change of folder, then the
// listing script.
std::string listing_command(const std::string& path);

// What the listing script printed, as a listing.
RemoteListing parse_listing(std::string_view output);

// {"cwd", "entries": [Entry...]}
void write_json(text::JsonWriter& out, const RemoteListing& listing);

}  // namespace quarn::ssh
