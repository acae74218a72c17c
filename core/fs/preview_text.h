// preview_text: the start of a local file as text, or word that it is binary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/text/json.h"

namespace quarn::fs {

// Bytes the single read asks for, and how many leading bytes decide binary.
inline constexpr std::size_t kPreviewReadLimit = 49152;
inline constexpr std::size_t kBinaryProbeLength = 4096;

struct TextPreview {
  std::optional<std::string> text;  // the decoded start; nothing when binary
  std::uint64_t size = 0;           // the whole file's length
  bool binary = false;
};

// The start of the file, or the system's error text. Never waits on a FIFO
// or device: those are refused with "PATH is not a regular file".
Expected<TextPreview> preview_text(const std::string& path);

// {"text": string or null, "size", "binary"}
void write_json(text::JsonWriter& out, const TextPreview& preview);

}  // namespace quarn::fs
