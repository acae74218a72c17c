// Text as the user sees it: bytes from the file system, git or ssh become
// UTF-8 with each invalid sequence replaced by U+FFFD (never rejected), and
// names compare after full Unicode lower-casing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn::text {

// U+FFFD, what each invalid sequence becomes.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The UTF-8 sequence that starts at byte `i`: a character of `length` bytes
// when valid; otherwise the maximal invalid subpart there, `length` bytes
// that lossy decoding replaces by one U+FFFD.
struct Sequence {
  std::size_t length = 1;
  bool valid = true;
};
Sequence multibyte_sequence_at(std::string_view bytes, std::size_t i);  // the lead byte is not ASCII
inline Sequence sequence_at(std::string_view bytes, std::size_t i) {
  if (static_cast<unsigned char>(bytes[i]) < 0x80) return {1, true};
  return multibyte_sequence_at(bytes, i);
}

// True when `bytes` is valid UTF-8.
bool is_utf8(std::string_view bytes);

// True when every byte is below 0x80.
bool is_ascii(std::string_view bytes);

// `bytes` with every maximal invalid subsequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Full Unicode lower-casing (context-sensitive, locale-independent); an
// ASCII text takes a fast path. The input must be valid UTF-8.
std::string lower(std::string_view utf8);

// The same into a buffer the caller reuses, so a walk over many names
// allocates only for the few that are not ASCII.
void lower_into(std::string_view utf8, std::string& out);

// Case folding for caseless comparison (e.g. "ſ" and "s" fold alike).
std::string fold_case(std::string_view utf8);

}  // namespace quarn::text
