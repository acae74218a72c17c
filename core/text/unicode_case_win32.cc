// Windows: case mapping by the system's own ICU (icu.dll, part of Windows
// since version 10 1903), loaded from the system folder when first needed;
// where the system has none, LCMapStringEx's invariant lower-casing, which
// maps character by character (no final sigma, no "İ" to "i̇"). Both speak
// UTF-16, so the text crosses over and back through core/text/utf16.h.
#include <windows.h>

#include <cstdint>

#include "core/text/unicode_case.h"
#include "core/text/utf16.h"

namespace quarn::text {
namespace {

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
