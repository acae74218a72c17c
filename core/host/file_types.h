// The type every host gives a local file it serves. The page asks for local
// files only to show pictures, the extensions its preview shows as images
// (IMAGE_EXTS in the page), so the table holds exactly those; anything else
// is plain bytes, which no web view renders as a document of ours.
#pragma once

#include <string_view>

namespace quarn::host {

struct FileType {
  std::string_view extension;  // lower case, no dot
  const char* type;
};

inline constexpr FileType kImageTypes[] = {
    {"png", "image/png"},     {"jpg", "image/jpeg"},   {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},     {"webp", "image/webp"},  {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"}, {"ico", "image/x-icon"}, {"avif", "image/avif"},
};

inline constexpr char kPlainBytes[] = "application/octet-stream";

// Headers on every local file a host serves. A file is content, never code:
// an SVG opened as a document of its own (a new tab, a navigation) must not
// run its script in the page's origin, where the bridge is. The policy makes
// such a document a sandbox of no origin that runs no script, and the type
// is taken as served, never guessed from the bytes.
struct Header {
  const char* name;
  const char* value;
};
inline constexpr Header kServedFileHeaders[] = {
    {"Content-Security-Policy", "sandbox; script-src 'none'; object-src 'none'"},
    {"X-Content-Type-Options", "nosniff"},
};

// The type of the file at `path` by its final name's extension, in any case:
// an image type from the table, or kPlainBytes.
const char* file_type_for(std::string_view path);

}  // namespace quarn::host
