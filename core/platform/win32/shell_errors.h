// Windows: what the shell's older file call (SHFileOperationW) answers. Its
// return value is not a system error code: most values below 0x71 happen to
// be ones, but a range of them (DE_*, from before Win32) are its own and
// overlap system codes that mean something else entirely. Only
// core/platform/win32/ and its tests include this.
#pragma once

#include <string>

namespace quarn::platform::win32 {

// The user's sentence for SHFileOperationW's nonzero answer `code`: its own
// wording for its own codes, numbered as it gave them, and the system's
// text for the rest.
std::string shell_operation_failure(int code);

}  // namespace quarn::platform::win32
