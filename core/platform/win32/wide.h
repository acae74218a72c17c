// Windows: the system speaks UTF-16, Quarn speaks UTF-8. The conversions live
// in core/text (the case mapping needs them too); the platform files use them
// under these names. Only core/platform/win32/ and its tests include this.
#pragma once

#include <string>
#include <string_view>

#include "core/text/utf16.h"

namespace quarn::platform::win32 {

using text::narrow;
using text::narrow_exact;
using text::widen;

// A path as every file call of this layer hands it to the system. Past the
// old length limit (MAX_PATH, less the room a folder keeps for a short
// name) an absolute path takes its `\\?\` form, made whole first (the form
// itself is taken literally: no "/" or ".." is read for the caller), so
// deep trees work whatever the system's long-path setting; a shorter or
// relative path goes as it is.
std::wstring extended(std::wstring path);
inline std::wstring path_of(std::string_view utf8) { return extended(widen(utf8)); }

// `folder` and `name` with one separator between them.
std::wstring join_wide(const std::wstring& folder, std::wstring_view name);

}  // namespace quarn::platform::win32
