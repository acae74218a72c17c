// Full Unicode lower-casing and case folding of text that is not plain
// ASCII, by the Unicode library of the target system: ICU where the build
// links it (unicode_case_icu.cc), the system's own on Windows
// (unicode_case_win32.cc). Only text.cc calls these.
#pragma once

#include <string>
#include <string_view>

namespace quarn::text {

// Context-sensitive, locale-independent lower-casing into `out`.
void lower_unicode(std::string_view utf8, std::string& out);

// Case folding for caseless comparison.
std::string fold_unicode(std::string_view utf8);

}  // namespace quarn::text
