// The text of systems that speak UTF-16 (Windows' file names, its case
// mapping), held in wide strings, and Quarn's UTF-8. Bytes that are not valid
// UTF-8 become U+FFFD on the way in, each maximal invalid subpart one, as in
// lossy_utf8; a lone surrogate becomes U+FFFD on the way out. Written out
// rather than through the system's converters so invalid input is handled the
// same way everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::text {

// UTF-8 to UTF-16 code units.
std::wstring widen(std::string_view utf8);

// UTF-16 code units to UTF-8; each lone surrogate becomes one U+FFFD.
std::string narrow(std::wstring_view utf16);

// UTF-16 code units to UTF-8, or nothing when they hold a lone surrogate.
std::optional<std::string> narrow_exact(std::wstring_view utf16);

}  // namespace quarn::text
