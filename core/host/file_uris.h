// The texts in which desktop programs exchange files through the clipboard
// and by drag and drop: `text/uri-list` (RFC 2483: one URI a line, lines
// ending CRLF, "#" starting a comment), `x-special/gnome-copied-files`
// ("copy" or "cut" on the first line, then one URI a line) and plain text
// (one path a line). Paths are bytes: a name that is not UTF-8 travels
// percent-encoded in a URI and comes back byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/host_services.h"

namespace quarn::host {

// "file://" and the absolute path with every byte but the unreserved ones
// and "/" percent-encoded, so a URI never holds a line break or a space.
std::string file_uri(std::string_view path);

// The local path a URI names, or why it names none: another scheme, a
// relative reference, another machine, a broken escape or an escaped NUL.
Expected<std::string> path_of_uri(std::string_view uri);

std::string uri_list(const std::vector<std::string>& paths);
std::string copied_files(const std::vector<std::string>& paths, bool cut);
// The paths one a line, as UTF-8 (a byte that is not shows as U+FFFD).
std::string plain_paths(const std::vector<std::string>& paths);

// The files of a uri-list; nothing when it names none.
Expected<std::optional<ClipboardFiles>> files_of_uri_list(std::string_view text);
// The files of an x-special/gnome-copied-files text, with its copy or cut.
Expected<std::optional<ClipboardFiles>> files_of_copied_files(std::string_view text);
// The files of a plain text, only when every line is a full path or a file
// URI; other text is no file list, and nothing is refused for it.
std::optional<ClipboardFiles> files_of_plain_text(std::string_view text);

}  // namespace quarn::host
