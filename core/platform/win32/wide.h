// Windows: the system speaks UTF-16, Quarn speaks UTF-8. Names that are not
// valid UTF-16 (a lone surrogate) become U+FFFD on the way out; bytes that
// are not valid UTF-8 become U+FFFD on the way in. Only
// core/platform/win32/ and its tests include this.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::platform::win32 {

// UTF-8 to UTF-16; each maximal invalid sequence becomes one U+FFFD.
std::wstring widen(std::string_view utf8);

// UTF-16 to UTF-8; each lone surrogate becomes one U+FFFD.
std::string narrow(std::wstring_view utf16);

// UTF-16 to UTF-8, or nothing when it holds a lone surrogate.
std::optional<std::string> narrow_exact(std::wstring_view utf16);

}  // namespace quarn::platform::win32
