// preview_text: one metadata query, one open, one read of at most 48 KiB, a
// zero-byte probe over the first 4 KiB and a lossy UTF-8 decoding. The work
// is bounded however large the file is, and it runs on the main thread, so
// nothing here may wait on a FIFO or a device.
#include "core/fs/preview_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/platform/dir.h"
#include "core/platform/read_once.h"
#include "core/text/text.h"

namespace quarn::fs {
namespace {

Reply not_regular(const std::string& path) { return Reply::error(path + " is not a regular file"); }

}  // namespace

Reply preview_text(const std::string& path) {
  auto meta = platform::metadata(path, /*follow=*/true);
  if (!meta) return Reply::error(meta.error().message());
  // Checked before opening as well as after: opening some devices has
  // effects of its own, and the open itself guards against a swap meanwhile.
  if (meta->type == platform::FileType::other) return not_regular(path);

  auto start = platform::read_once(path, kPreviewReadLimit);
  if (!start) return Reply::error(start.error().message());
  if (start->special) return not_regular(path);

  const std::string& bytes = start->bytes;
  std::size_t probe = std::min(bytes.size(), kBinaryProbeLength);
  bool binary = std::memchr(bytes.data(), 0, probe) != nullptr;

  std::string out = "{\"text\":";
  if (binary) {
    out += "null";
  } else {
    out.push_back('"');
    text::append_json_escaped(out, text::lossy_utf8(bytes));
    out.push_back('"');
  }
  out += ",\"size\":" + std::to_string(meta->size);
  out += binary ? ",\"binary\":true}" : ",\"binary\":false}";
  return Reply::value(std::move(out));
}

}  // namespace quarn::fs
