/*
 * Converts between UTF-8 and UTF-16 by hand. widen decodes each sequence through sequence_at and
 * emits one or two code units for it. narrow and narrow_exact share convert, which joins surrogate
 * pairs and hands each lone surrogate to a callback; the callback either lets one U+FFFD through
 * or stops the conversion.
 */
#include "core/text/utf16.h"

#include "core/text/text.h"

namespace quarn::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_high(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Converts, calling `lone()` for each lone surrogate; false when it asked
// to stop.
template <class OnLone>
bool convert(std::wstring_view in, std::string& out, OnLone lone) {
  // One byte per unit is only a lower bound, since any character above U+007F takes more bytes.
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const wchar_t c = in[i];
    // A high surrogate joins only with a low one right after it. A low surrogate first, or a high
    // surrogate at the end, counts as lone.
    if (is_high(c) && i + 1 < in.size() && is_low(in[i + 1])) {
      append_utf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (in[i + 1] - 0xDC00));
      ++i;
    } else if (is_high(c) || is_low(c)) {
      if (!lone()) return false;
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, static_cast<char32_t>(c));
    }
  }
  return true;
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Sequence seq = sequence_at(utf8, i);
    char32_t c = kReplacement;
    if (seq.valid) {
      // The lead byte keeps 7, 5, 4 or 3 bits by the sequence's length.
      static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
      // For "€" (E2 82 AC), E2 & 0x0F is 2, then (2 << 6) | 2 is 0x82, then (0x82 << 6) | 0x2C is
      // 0x20AC.
      c = static_cast<unsigned char>(utf8[i]) & kLeadBits[seq.length];
      for (size_t k = 1; k < seq.length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    // Above the BMP a pair is written: U+1F600 leaves 0xF600, whose top ten bits (0x3D) give D83D
    // and whose low ten bits (0x200) give DE00.
    if (c >= 0x10000) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
    i += seq.length;
  }
  return out;
}

std::string narrow(std::wstring_view utf16) {
  std::string out;
  convert(utf16, out, [] { return true; });
  return out;
}

std::optional<std::string> narrow_exact(std::wstring_view utf16) {
  std::string out;
  if (!convert(utf16, out, [] { return false; })) return std::nullopt;
  return out;
}

}  // namespace quarn::text
