// preview_text: the start of a local file as text, or word that it is binary.
#pragma once

#include <cstddef>
#include <string>

#include "core/commands/reply.h"

namespace quarn::fs {

// Bytes the single read asks for, and how many leading bytes decide binary.
inline constexpr std::size_t kPreviewReadLimit = 49152;
inline constexpr std::size_t kBinaryProbeLength = 4096;

// {"text": string or null, "size": the file's length, "binary": bool}, or
// the system's error text. Never waits on a FIFO or device: those are
// refused with "PATH is not a regular file".
Reply preview_text(const std::string& path);

}  // namespace quarn::fs
