/*
 * Converts between file paths and the texts of the clipboard formats. For writing, file_uri
 * percent-encodes each path, and uri_list, copied_files and plain_paths join the paths in each
 * format's layout. For reading, lines_of splits a text into its meaningful lines and path_of_uri
 * turns each URI back into raw path bytes. files_of_lines gathers those paths and stops at the
 * first URI it refuses.
 */
#include "core/host/file_uris.h"

#include "core/text/percent.h"
#include "core/text/text.h"

namespace quarn::host {
namespace {

constexpr std::string_view kScheme = "file://";

// Gives the value of one hex digit in either case, or -1, which the caller treats as a broken
// escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lines without their CR, blank lines and "#" comments left out.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A text without a final newline still yields its last line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A NUL ends some senders' data; nothing follows it.
    if (std::size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    if (line.empty() || line.front() == '#') continue;
    out.push_back(line);
  }
  return out;
}

// Shortens a URI quoted in an error to its first 120 bytes, made valid UTF-8, with an ellipsis
// when it was cut.
std::string shown(std::string_view uri) {
  constexpr std::size_t kLongest = 120;
  std::string text = text::lossy_utf8(uri.substr(0, kLongest));
  return uri.size() > kLongest ? text + "…" : text;
}

Expected<std::optional<ClipboardFiles>> files_of_lines(const std::vector<std::string_view>& lines, bool cut) {
  ClipboardFiles files{{}, cut};
  for (std::string_view line : lines) {
    auto path = path_of_uri(line);
    if (!path) return path.error();
    files.paths.push_back(std::move(*path));
  }
  // A list of only comments or blank lines names no files, which is an empty optional and not an
  // error.
  if (files.paths.empty()) return std::optional<ClipboardFiles>();
  return std::optional<ClipboardFiles>(std::move(files));
}

}  // namespace

std::string file_uri(std::string_view path) { return std::string(kScheme) + text::percent_encoded_path(path); }

Expected<std::string> path_of_uri(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  const std::size_t slash = uri.find('/');
  // A scheme needs a colon with at least one character before it and no slash earlier, so
  // "/tmp/a:b" counts as a bare path and is refused as not full.
  const bool has_scheme =
      colon != std::string_view::npos && colon > 0 && (slash == std::string_view::npos || colon < slash);
  if (!has_scheme) return Error{"Can't paste \"" + shown(uri) + "\": it is not a full file address."};
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (scheme != "file") return Error{"Can't paste \"" + shown(uri) + "\": only local files can be pasted."};
  std::string_view rest = uri.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const std::size_t path_start = rest.find('/');
    const std::string_view authority = rest.substr(0, path_start);
    if (!authority.empty() && authority != "localhost") {
      return Error{"Can't paste \"" + shown(uri) + "\": it is on another machine."};
    }
    rest = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
  }
  if (rest.empty() || rest.front() != '/') {
    return Error{"Can't paste \"" + shown(uri) + "\": it is not a full file address."};
  }
  // A query or a fragment has no place in a file's address.
  if (rest.find_first_of("?#") != std::string_view::npos) {
    return Error{"Can't paste \"" + shown(uri) + "\": it is not a plain file address."};
  }
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both digits must exist and be hex, so "%4" at the end or "%zz" is refused; "%C3" gives high
    // 12 and low 3, and 12*16+3 is byte 0xC3.
    const int high = i + 2 < rest.size() ? hex_value(rest[i + 1]) : -1;
    const int low = high >= 0 ? hex_value(rest[i + 2]) : -1;
    if (low < 0) return Error{"Can't paste \"" + shown(uri) + "\": it holds a broken escape."};
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return Error{"Can't paste \"" + shown(uri) + "\": a file name cannot hold NUL."};
    path += byte;
    i += 2;
  }
  return path;
}

std::string uri_list(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& path : paths) out += file_uri(path) + "\r\n";
  return out;
}

std::string copied_files(const std::vector<std::string>& paths, bool cut) {
  std::string out = cut ? "cut" : "copy";
  for (const std::string& path : paths) out += "\n" + file_uri(path);
  return out;
}

std::string plain_paths(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& path : paths) {
    if (!out.empty()) out += '\n';
    out += text::lossy_utf8(path);
  }
  return out;
}

Expected<std::optional<ClipboardFiles>> files_of_uri_list(std::string_view text) {
  return files_of_lines(lines_of(text), false);
}

Expected<std::optional<ClipboardFiles>> files_of_copied_files(std::string_view text) {
  std::vector<std::string_view> lines = lines_of(text);
  if (lines.empty() || (lines.front() != "copy" && lines.front() != "cut")) return std::optional<ClipboardFiles>();
  const bool cut = lines.front() == "cut";
  lines.erase(lines.begin());
  return files_of_lines(lines, cut);
}

std::optional<ClipboardFiles> files_of_plain_text(std::string_view text) {
  ClipboardFiles files;
  for (std::string_view line : lines_of(text)) {
    // A line that starts with a slash is taken as a path as it stands, with no decoding.
    if (line.front() == '/') {
      files.paths.emplace_back(line);
      continue;
    }
    // Any other line that is not a file URI means this is ordinary text rather than a file list,
    // so the answer is nothing, never an error.
    if (line.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    auto path = path_of_uri(line);
    if (!path) return std::nullopt;
    files.paths.push_back(std::move(*path));
  }
  if (files.paths.empty()) return std::nullopt;
  return files;
}

}  // namespace quarn::host
