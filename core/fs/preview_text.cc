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

Error not_regular(const std::string& path) { return Error{path + " is not a regular file"}; }

}  // namespace

Expected<TextPreview> preview_text(const std::string& path) {
  auto meta = platform::metadata(path, /*follow=*/true);
  if (!meta) return Error{meta.error().message()};
  // Checked before opening as well as after: opening some devices has
  // effects of its own, and the open itself guards against a swap meanwhile.
  if (meta->type == platform::FileType::other) return not_regular(path);

  auto start = platform::read_once(path, kPreviewReadLimit);
  if (!start) return Error{start.error().message()};
  if (start->special) return not_regular(path);

  const std::string& bytes = start->bytes;
  std::size_t probe = std::min(bytes.size(), kBinaryProbeLength);
  TextPreview preview;
  preview.size = meta->size;
  preview.binary = std::memchr(bytes.data(), 0, probe) != nullptr;
  if (!preview.binary) preview.text = text::lossy_utf8(bytes);
  return preview;
}

void write_json(text::JsonWriter& out, const TextPreview& preview) {
  out.open_object();
  out.key("text").string_or_null(preview.text);
  out.key("size").number(preview.size);
  out.key("binary").boolean(preview.binary);
  out.close_object();
}

}  // namespace quarn::fs
