// ssh_download: one remote file or folder copied over SFTP into the
// downloads folder that places shows. The copy lands in a private staging
// folder first and is then renamed to the first free name, so an existing
// item, or a link at that name, is never written over or through, and two
// downloads of one name never meet.
//
// The copy runs `sftp` with a batch of one line. Any OpenSSH client speaks
// SFTP, where "scp -s" needs 8.7 or later, and no remote shell ever reads
// the path. The batch goes as a file in the staging folder, beside the copy
// it makes, and leaves with it.
#include "core/fs/free_name.h"
#include "core/fs/places.h"
#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/process.h"
#include "core/platform/user_folders.h"
#include "core/ssh/ssh.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::ssh {
namespace {

// sftp reads each batch line into a buffer of 2048 bytes, line feed and
// terminator included; a longer line is cut, and its rest read as a line of
// its own.
constexpr size_t kLongestBatchLine = 2046;

// The destination as sftp reads it: "user@host:path" is split at the last
// "@" and the first ":", so a host text with a ":" (an IPv6 address, say)
// goes in brackets, which sftp takes off again, and never names a path.
Expected<std::string> sftp_destination(const std::string& host) {
  size_t at = host.rfind('@');
  size_t host_start = at == std::string::npos ? 0 : at + 1;
  std::string_view name = std::string_view(host).substr(host_start);
  if (name.find(':') == std::string_view::npos) return host;
  if (name.find_first_of("[]") != std::string_view::npos) {
    return Error{"Can't download from " + host + ": sftp cannot be given this host"};
  }
  return host.substr(0, host_start) + "[" + std::string(name) + "]";
}

// A path as one word of an sftp batch line: in double quotes, where only
// '"' and '\' need a backslash, and where sftp escapes the pattern
// characters itself (* ? [ ]), so the name is taken literally. A relative
// path that begins with "-" would be read as an option of get: "./" keeps it
// a path. Line breaks and NUL cannot be written in a batch line at all.
std::string batch_word(std::string_view path) {
  std::string out = "\"";
  if (!path.empty() && path.front() == '-') out += "./";
  for (char c : path) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool expressible(std::string_view path) { return path.find_first_of(std::string_view("\n\0", 2)) == path.npos; }

// A fresh folder of our own inside `folder`, hidden from file managers.
platform::Result<std::string> make_staging(const std::string& folder) {
  return fs::create_at_free_name(folder, ".quarn-download", [](const std::string& candidate) {
    return fs::attempt_of(platform::create_hidden_dir(candidate));
  });
}

// Copies the remote item to `staging`/item, then moves it to its free name
// in `downloads`.
Expected<std::string> fetch(const std::string& destination, const std::string& path, const std::string& staging,
                            const std::string& downloads) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string staged = platform::join(staging, "item");
  std::string batch = platform::join(staging, "batch");

  if (!expressible(staged)) {
    return Error{"Can't download into " + downloads + ": sftp cannot be given a name with a line break"};
  }
  // "-r" copies a folder with everything in it and a file as it is.
  std::string line = "get -r " + batch_word(path) + " " + batch_word(staged) + "\n";
  if (line.size() > kLongestBatchLine + 1) {
    return Error{"Can't download " + path + ": the path is too long for sftp"};
  }
  if (platform::Status written = platform::create_file(batch, line); !written) {
    return Error{"Can't create a file in " + staging + ": " + written.error().message()};
  }
  platform::RunRequest request{"sftp", {"-b", batch, "-o", "BatchMode=yes", "--", destination}, true};
  auto run = platform::run_program(request);
  if (!run) return Error{run.error().message()};
  if (run->exit_code != 0) return Error{std::string(text::trim(text::lossy_utf8(run->err)))};
  auto target = fs::create_at_free_name(downloads, name, [&](const std::string& candidate) {
    return fs::attempt_of(platform::rename_no_replace(staged, candidate));
  });
  if (!target) return Error{"Can't move the download into " + downloads + ": " + target.error().message()};
  return text::lossy_utf8(*target);
}

}  // namespace

Expected<std::string> ssh_download(const std::string& host, const std::string& path) {
  auto home = platform::profile_folder();
  if (!home) return home.error();
  // An SFTP server takes an empty path as the home folder, which would copy
  // all of it; the empty name names nothing.
  if (path.empty()) return Error{"Can't download an item without a name"};
  if (!expressible(path)) {
    return Error{"Can't download this item: sftp cannot be given a name with a line break or NUL"};
  }
  auto destination = sftp_destination(host);
  if (!destination) return destination.error();

  // The folder the sidebar shows as the downloads place; a user downloading
  // expects it to appear when missing.
  std::string downloads = fs::downloads_folder(*home);
  if (platform::Status made = platform::create_dir(downloads); !made && !platform::is_already_exists(made.error())) {
    return Error{"Can't create " + downloads + ": " + made.error().message()};
  }
  auto staging = make_staging(downloads);
  if (!staging) return Error{"Can't create a folder in " + downloads + ": " + staging.error().message()};
  Expected<std::string> answer = fetch(*destination, path, *staging, downloads);
  // Whatever a failed copy left is half an item: it goes with the folder.
  platform::remove_tree(*staging);
  return answer;
}

}  // namespace quarn::ssh
