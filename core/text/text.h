// Text as the user sees it: bytes from the file system, git or ssh become
// UTF-8 with each invalid sequence replaced by U+FFFD (never rejected), and
// names compare after full Unicode lower-casing.
#pragma once

#include <string>
#include <string_view>

namespace quarn::text {

// True when `bytes` is valid UTF-8.
bool is_utf8(std::string_view bytes);

// `bytes` with every maximal invalid subsequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Full Unicode lower-casing (context-sensitive, locale-independent); an
// ASCII text takes a fast path. The input must be valid UTF-8.
std::string lower(std::string_view utf8);

// Case folding for caseless comparison (e.g. "ſ" and "s" fold alike).
std::string fold_case(std::string_view utf8);

// Appends `utf8` to `out` as the body of a JSON string literal (no quotes).
void append_json_escaped(std::string& out, std::string_view utf8);

}  // namespace quarn::text
