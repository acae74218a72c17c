// Windows: the conversions between the system's UTF-16 and Quarn's UTF-8,
// written out here rather than through MultiByteToWideChar so that invalid
// input is handled the same way on every version of the system (each
// maximal invalid subpart is one U+FFFD, as the core's own lossy decoding).
#include "core/platform/win32/wide.h"

namespace quarn::platform::win32 {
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
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const wchar_t c = in[i];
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

// The character at `i` and its length in bytes; U+FFFD for the maximal
// invalid subpart there (the standard lossy decoding).
char32_t decode_at(std::string_view s, size_t i, size_t& length) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  length = 1;
  if (c < 0x80) return c;
  size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, value = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, value = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return kReplacement;
    const unsigned char b = at(i + k);
    if (b < lo || b > hi) return kReplacement;
    lo = 0x80, hi = 0xBF;
    value = (value << 6) | (b & 0x3F);
    length = k + 1;
  }
  return value;
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    size_t length = 1;
    const char32_t c = decode_at(utf8, i, length);
    if (c >= 0x10000) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
    i += length;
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

}  // namespace quarn::platform::win32
