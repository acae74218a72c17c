/*
 * Turns SHFileOperationW's nonzero answer into a sentence for the user. A code found in the table
 * below gets that wording with the code appended in hex. Any other code falls back to the system's
 * text through OsError. The table is scanned in order, so a code listed twice would take its first
 * entry.
 */
#include "core/platform/win32/shell_errors.h"

#include <cstdio>

#include "core/platform/error.h"

namespace quarn::platform::win32 {
namespace {

struct ShellCode {
  int code;
  const char* text;
};

// The shell's own codes (DE_* and their kin), in its documentation's terms.
constexpr ShellCode kShellCodes[] = {
    {0x71, "The source and destination are the same file"},
    {0x72, "Several sources were given for one destination file"},
    {0x73, "A rename cannot move an item to another folder"},
    {0x74, "A drive's root folder cannot be moved, renamed or deleted"},
    {0x75, "The operation was cancelled"},
    {0x76, "The destination is inside the source"},
    {0x78, "Access to the source is denied"},
    {0x79, "The path is too long"},
    {0x7A, "Several destinations were given for one source"},
    {0x7C, "The path is not valid, or the item is not there"},
    {0x7D, "The source and destination are in the same folder"},
    {0x7E, "The destination is an existing file"},
    {0x80, "The destination is an existing folder"},
    {0x81, "The name is too long"},
    {0x82, "The destination is a read-only CD"},
    {0x83, "The destination is a read-only DVD"},
    {0x84, "The destination is a writable CD that is not formatted"},
    {0x85, "The file is too large for the space left on the destination"},
    {0x86, "The source is a read-only CD"},
    {0x87, "The source is a read-only DVD"},
    {0x88, "The source is a writable CD that is not formatted"},
    {0xB7, "A path grew too long during the operation"},
    {0x402, "An unknown error occurred; a path is probably not valid"},
    {0x10000, "An unknown error occurred at the destination"},
    {0x10074, "The destination is a drive's root folder"},
};

}  // namespace

std::string shell_operation_failure(int code) {
  // A plain linear scan; the table is small and its order carries no meaning.
  for (const ShellCode& known : kShellCodes) {
    if (known.code == code) {
      char number[16];
      // Printed as unsigned uppercase hex, so 0x75 reads "The operation was cancelled (shell error
      // 0x75)"; sixteen chars hold "0x", eight digits and the NUL.
      std::snprintf(number, sizeof number, "0x%X", static_cast<unsigned>(code));
      return std::string(known.text) + " (shell error " + number + ")";
    }
  }
  // Codes not in the table are read as system error codes.
  return OsError{code}.message();
}

}  // namespace quarn::platform::win32
