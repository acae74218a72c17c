// Base64 (RFC 4648's standard alphabet, padded), as minisign writes its keys
// and signatures and as release manifests carry signature files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::text {

// The bytes `text` encodes, skipping the characters of `ignored` wherever
// they stand; nothing when any other character is outside the alphabet, the
// padding is missing or misplaced, or the last character carries bits no
// byte uses (so each byte string has exactly one encoding).
std::optional<std::string> base64_decoded(std::string_view text, std::string_view ignored = {});

}  // namespace quarn::text
