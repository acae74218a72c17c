// ssh_download: one remote file or folder copied with scp into the
// downloads folder that places shows. The copy lands in a private
// staging folder first and is then renamed to the first free name, so an
// existing item, or a link at that name, is never written over or through,
// and two downloads of one name never meet.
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

// Copies the remote item to `staged`, then moves it to its free name in
// `downloads`.
Expected<std::string> fetch(const std::string& host, const std::string& path, const std::string& staged,
                            const std::string& downloads) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  platform::RunRequest request{
      "scp", {"-r", "-s", "-o", "BatchMode=yes", "--", host + ":" + sftp_source_path(path), staged}, true};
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
  // all of it; through a shell the empty name names nothing.
  if (path.empty()) return Error{"scp: : No such file or directory"};

  // The folder the sidebar shows as the downloads place; a user downloading
  // expects it to appear when missing.
  std::string downloads = fs::downloads_folder(*home);
  if (platform::Status made = platform::create_dir(downloads); !made && !platform::is_already_exists(made.error())) {
    return Error{"Can't create " + downloads + ": " + made.error().message()};
  }
  auto staging = make_staging(downloads);
  if (!staging) return Error{"Can't create a folder in " + downloads + ": " + staging.error().message()};
  Expected<std::string> answer = fetch(host, path, platform::join(*staging, "item"), downloads);
  // Whatever a failed copy left is half an item: it goes with the folder.
  platform::remove_tree(*staging);
  return answer;
}

}  // namespace quarn::ssh
