// Percent-encoding of paths, as file URIs and the freedesktop Trash's
// records write them: every byte outside the unreserved set and "/" as %XX.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::text {

// `path`'s bytes, each outside A-Z a-z 0-9 - . _ ~ / as %XX (upper-case hex).
std::string percent_encoded_path(std::string_view path);

// The bytes `text` encodes; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percent_decoded(std::string_view text);

}  // namespace quarn::text
