// Windows: the system speaks UTF-16, Quarn speaks UTF-8. The conversions live
// in core/text (the case mapping needs them too); the platform files use them
// under these names. Only core/platform/win32/ and its tests include this.
#pragma once

#include "core/text/utf16.h"

namespace quarn::platform::win32 {

using text::narrow;
using text::narrow_exact;
using text::widen;

}  // namespace quarn::platform::win32
