// Windows: case mapping by the system's own ICU (icu.dll, part of Windows
// since version 10 1903), loaded from the system folder when first needed;
// where the system has none, LCMapStringEx's invariant lower-casing, which
// maps character by character (no final sigma, no "İ" to "i̇"). Both speak
// UTF-16, so the text crosses over and back here; the platform layer has
// conversions of its own for paths, which this layer sits below.
#include <windows.h>

#include <cstdint>

#include "core/text/text.h"
#include "core/text/unicode_case.h"

namespace quarn::text {
namespace {

// UTF-8 to UTF-16; each maximal invalid subpart becomes one U+FFFD, as in
// lossy_utf8.
std::wstring widen(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Sequence seq = sequence_at(utf8, i);
    char32_t c = 0xFFFD;
    if (seq.valid) {
      // The lead byte keeps 7, 5, 4 or 3 bits by the sequence's length.
      static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
      c = static_cast<unsigned char>(utf8[i]) & kLeadBits[seq.length];
      for (size_t k = 1; k < seq.length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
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

// UTF-16 to UTF-8; each lone surrogate becomes one U+FFFD.
std::string narrow(std::wstring_view utf16) {
  const auto is_high = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto is_low = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const wchar_t c = utf16[i];
    if (is_high(c) && i + 1 < utf16.size() && is_low(utf16[i + 1])) {
      append_utf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (is_high(c) || is_low(c)) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, static_cast<char32_t>(c));
    }
  }
  return out;
}

using IcuMap = std::int32_t(__cdecl*)(wchar_t* dest, std::int32_t capacity, const wchar_t* src, std::int32_t length,
                                      const char* locale, int* error);
using IcuFold = std::int32_t(__cdecl*)(wchar_t* dest, std::int32_t capacity, const wchar_t* src, std::int32_t length,
                                       std::uint32_t options, int* error);

struct SystemIcu {
  IcuMap to_lower = nullptr;
  IcuFold fold_case = nullptr;
};

const SystemIcu& system_icu() {
  static const SystemIcu icu = [] {
    SystemIcu found;
    HMODULE module = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module) {
      found.to_lower = reinterpret_cast<IcuMap>(reinterpret_cast<void*>(GetProcAddress(module, "u_strToLower")));
      found.fold_case = reinterpret_cast<IcuFold>(reinterpret_cast<void*>(GetProcAddress(module, "u_strFoldCase")));
    }
    return found;
  }();
  return icu;
}

// Runs one ICU mapping, growing the buffer once if the text got longer.
template <class Call>
std::wstring icu_mapped(const std::wstring& in, Call call) {
  std::wstring out(in.size() + 8, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    int error = 0;
    const std::int32_t n = call(out.data(), static_cast<std::int32_t>(out.size()), &error);
    if (error <= 0 && n <= static_cast<std::int32_t>(out.size())) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
    out.assign(static_cast<size_t>(n) + 1, L'\0');
  }
  return in;
}

std::wstring invariant_lower(const std::wstring& in) {
  if (in.empty()) return in;
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in.c_str(), static_cast<int>(in.size()), nullptr,
                              0, nullptr, nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n <= 0 || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in.c_str(), static_cast<int>(in.size()),
                              out.data(), n, nullptr, nullptr, 0) != n) {
    return in;
  }
  return out;
}

}  // namespace

void lower_unicode(std::string_view utf8, std::string& out) {
  const std::wstring in = widen(utf8);
  const SystemIcu& icu = system_icu();
  std::wstring lowered =
      icu.to_lower ? icu_mapped(in,
                                [&](wchar_t* d, std::int32_t cap, int* e) {
                                  return icu.to_lower(d, cap, in.c_str(), static_cast<std::int32_t>(in.size()), "", e);
                                })
                   : invariant_lower(in);
  out = narrow(lowered);
}

std::string fold_unicode(std::string_view utf8) {
  const std::wstring in = widen(utf8);
  const SystemIcu& icu = system_icu();
  if (!icu.fold_case) return narrow(invariant_lower(in));
  return narrow(icu_mapped(in, [&](wchar_t* d, std::int32_t cap, int* e) {
    return icu.fold_case(d, cap, in.c_str(), static_cast<std::int32_t>(in.size()), 0, e);
  }));
}

}  // namespace quarn::text
