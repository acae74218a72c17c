// ssh_download: one remote file or folder copied with scp into the
// Downloads folder of the profile folder. The copy lands in a private
// staging folder first and is then renamed to the first free name, so an
// existing item, or a link at that name, is never written over or through,
// and two downloads of one name never meet.
#include <cstdio>
#include <cstdlib>

#include "core/fs/free_name.h"
#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/process.h"
#include "core/platform/profile.h"
#include "core/ssh/ssh.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::ssh {
namespace {

// The bytes as a double-quoted literal: escapes for quotes, backslashes and
// control characters, \xNN for each byte that is not UTF-8.
std::string debug_quoted(std::string_view bytes) {
  std::string out = "\"";
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length > 1 && i + length <= bytes.size() && text::is_utf8(bytes.substr(i, length))) {
      out.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    char buf[12];
    if (c >= 0x80) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
    } else if (c == '"' || c == '\\') {
      std::snprintf(buf, sizeof buf, "\\%c", c);
    } else if (c == '\n') {
      std::snprintf(buf, sizeof buf, "\\n");
    } else if (c == '\r') {
      std::snprintf(buf, sizeof buf, "\\r");
    } else if (c == '\t') {
      std::snprintf(buf, sizeof buf, "\\t");
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\u{%x}", c);
    } else {
      std::snprintf(buf, sizeof buf, "%c", c);
    }
    out += buf;
    ++i;
  }
  out.push_back('"');
  return out;
}

// scp copies through the SFTP protocol ("-s"), where no remote shell reads
// the path: shell quotes would be taken as part of the name. The path goes
// as it is, except that the characters the SFTP side's pattern matching
// gives a meaning (\ * ? [ ]) are escaped, and so is a leading ~, which
// would otherwise name the home folder.
std::string sftp_source_path(std::string_view path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ']' || (c == '~' && i == 0)) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// A fresh folder of our own inside `folder`.
platform::Result<std::string> make_staging(const std::string& folder) {
  return fs::create_at_free_name(folder, ".quarn-download", [](const std::string& candidate) {
    return fs::attempt_of(platform::create_dir(candidate));
  });
}

}  // namespace

Reply ssh_download(const std::string& host, const std::string& path) {
  const char* home = std::getenv(platform::kProfileVariable);
  // An empty value names no folder; "Downloads" alone would land in "/".
  if (!home || !*home) return Reply::error("environment variable not found");
  if (!text::is_utf8(home)) return Reply::error("environment variable was not valid unicode: " + debug_quoted(home));
  // An SFTP server takes an empty path as the home folder, which would copy
  // all of it; through a shell the empty name names nothing.
  if (path.empty()) return Reply::error("scp: : No such file or directory");

  // A user downloading expects the Downloads folder to appear when missing.
  std::string downloads = platform::join(home, "Downloads");
  if (platform::Status made = platform::create_dir(downloads); !made && !platform::is_already_exists(made.error())) {
    return Reply::error("Can't create " + downloads + ": " + made.error().message());
  }
  auto staging = make_staging(downloads);
  if (!staging) return Reply::error("Can't create a folder in " + downloads + ": " + staging.error().message());
  std::string staged = platform::join(*staging, "item");

  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  platform::RunRequest request{
      "scp", {"-r", "-s", "-o", "BatchMode=yes", "--", host + ":" + sftp_source_path(path), staged}, true};
  auto run = platform::run_program(request);
  Reply reply = Reply::value("null");
  if (!run) {
    reply = Reply::error(run.error().message());
  } else if (run->exit_code != 0) {
    reply = Reply::error(std::string(text::trim(text::lossy_utf8(run->err))));
  } else {
    auto target = fs::create_at_free_name(downloads, name, [&](const std::string& candidate) {
      return fs::attempt_of(platform::rename_no_replace(staged, candidate));
    });
    if (target) {
      reply = Reply::value(json_quote(text::lossy_utf8(*target)));
    } else {
      reply = Reply::error("Can't move the download into " + downloads + ": " + target.error().message());
    }
  }
  // Whatever a failed copy left is half an item: it goes with the folder.
  platform::remove_tree(*staging);
  return reply;
}

}  // namespace quarn::ssh
