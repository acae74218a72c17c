// The page's files, stored inside the executable by the build (the table
// itself is generated): Brotli-compressed where the target has the decoder
// (assets.cc), as they are in the Windows cross build (assets_stored.cc);
// served decompressed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarn::app {

struct Asset {
  std::string_view path;                // request path, e.g. "/index.html"
  std::string_view content_type;        // e.g. "text/javascript; charset=utf-8"
  std::span<const unsigned char> data;  // as stored: compressed or not, by the build
  std::size_t size;                     // decompressed byte count
};

// Generated: the document, the page script and the style sheet.
std::span<const Asset> page_assets();

// The asset for a request path; "/" means the document. nullptr when none.
const Asset* find_asset(std::string_view request_path);

// The decompressed bytes, or nothing when the stored data is damaged.
std::optional<std::string> decompress(const Asset& asset);

}  // namespace quarn::app
