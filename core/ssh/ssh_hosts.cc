// ssh_hosts: the aliases on the Host lines of the user's SSH client
// configuration. Nothing else in the file is interpreted; the ssh program
// reads it again itself when it connects.
#include "core/platform/dir.h"
#include "core/platform/regular_file.h"
#include "core/platform/user_folders.h"
#include "core/ssh/ssh.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::ssh {
namespace {

// The words of valid UTF-8 text split at runs of Unicode white space. A
// character is white space when trimming takes all of it away.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t begin = std::string_view::npos;
  for (size_t i = 0; i < text.size();) {
    size_t length = text::sequence_at(text, i).length;
    bool space = text::trim(text.substr(i, length)).empty();
    if (space && begin != std::string_view::npos) {
      out.push_back(text.substr(begin, i - begin));
      begin = std::string_view::npos;
    } else if (!space && begin == std::string_view::npos) {
      begin = i;
    }
    i += length;
  }
  if (begin != std::string_view::npos) out.push_back(text.substr(begin));
  return out;
}

bool ascii_lower_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// A configuration of several MiB is not one: whatever sits there (a link
// to a device, a huge file) is not read to its end.
constexpr std::size_t kConfigCap = 1 << 20;

}  // namespace

std::vector<std::string> config_hosts(std::string_view content) {
  std::vector<std::string> hosts;
  if (!text::is_utf8(content)) return hosts;
  while (!content.empty()) {
    size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    // A carriage return before the line feed is white space, so trimming
    // takes it with the rest.
    line = text::trim(line);
    if (line.size() < 6 || !ascii_lower_equal(line.substr(0, 5), "host ")) continue;
    for (std::string_view word : words(line.substr(5))) {
      if (word.find_first_of("*?") == std::string_view::npos) hosts.emplace_back(word);
    }
  }
  return hosts;
}

std::vector<std::string> ssh_hosts() {
  // Without a profile folder there is no configuration to read.
  auto home = platform::profile_folder();
  if (!home) return {};
  // Read at start, on the loop that draws the window: a FIFO or a device
  // there must neither stall it nor fill memory.
  auto content = platform::read_whole_file(platform::join(platform::join(*home, ".ssh"), "config"), kConfigCap);
  if (!content) return {};
  return config_hosts(*content);
}

}  // namespace quarn::ssh
