// Trimming by the Unicode White_Space property, decoding only the characters
// at the two ends.
#include "core/text/trim.h"

namespace quarn::text {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point whose encoding is `s[begin, end)`; bytes that do not form
// one give a value that is no white space.
char32_t decode(std::string_view s, size_t begin, size_t end) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  size_t n = end - begin;
  unsigned char lead = byte(begin);
  char32_t c;
  if (n == 1) return lead;
  if (n == 2)
    c = lead & 0x1F;
  else if (n == 3)
    c = lead & 0x0F;
  else
    c = lead & 0x07;
  for (size_t i = begin + 1; i < end; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

}  // namespace

std::string_view trim(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t next = begin + 1;
    while (next < s.size() && is_continuation(s[next])) ++next;
    if (!is_white_space(decode(s, begin, next))) break;
    begin = next;
  }
  size_t end = s.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && is_continuation(s[start])) --start;
    if (!is_white_space(decode(s, start, end))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace quarn::text
