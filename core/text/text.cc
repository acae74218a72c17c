/*
 * Checks, repairs and case-maps UTF-8, with multibyte_sequence_at as the one judge of a sequence's
 * shape. is_utf8 stops at the first invalid answer. lossy_utf8 walks the text with sequence_at,
 * copying valid characters and writing one U+FFFD per invalid run. Case mapping goes to
 * lower_unicode or fold_unicode, except that lower_into lower-cases pure ASCII itself.
 */
#include "core/text/text.h"

#include "core/text/unicode_case.h"

namespace quarn::text {

Sequence multibyte_sequence_at(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  size_t need;
  // The lead byte narrows the range of the second byte: E0 and F0 bar overlong forms, ED bars
  // surrogates, and F4 bars values above U+10FFFF. The lead bytes C0, C1 and F5 to FF are never
  // valid.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {1, false};
  }
  // For "\xE2\x82" at the end of the text, need is 2 and k stops at 2, so those two bytes become a
  // single U+FFFD.
  size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) break;
    unsigned char b = at(i + k);
    unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) break;
  }
  // Invalid: the lead byte and the continuation bytes that fitted.
  return {k, k == need + 1};
}

bool is_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    Sequence seq = multibyte_sequence_at(bytes, i);
    if (!seq.valid) return false;
    i += seq.length;
  }
  return true;
}

bool is_ascii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  if (is_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  size_t i = 0;
  while (i < bytes.size()) {
    Sequence seq = sequence_at(bytes, i);
    out.append(seq.valid ? bytes.substr(i, seq.length) : kReplacementCharacter);
    i += seq.length;
  }
  return out;
}

void lower_into(std::string_view utf8, std::string& out) {
  if (is_ascii(utf8)) {
    out.assign(utf8);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return;
  }
  lower_unicode(utf8, out);
}

std::string lower(std::string_view utf8) {
  std::string out;
  lower_into(utf8, out);
  return out;
}

std::string fold_case(std::string_view utf8) { return fold_unicode(utf8); }

}  // namespace quarn::text
