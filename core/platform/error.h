// Errors of the operating system as values. An `OsError` carries the
// system's code; its text is what the user sees, in the form
// "No such file or directory (os error 2)". Nothing here throws.
#pragma once

#include <string>

#include "core/base/result.h"

namespace quarn::platform {

struct OsError {
  int code = 0;
  // The system's description followed by " (os error N)".
  std::string message() const;
};

// The error of the last failed system call on this thread.
OsError last_error();

// A value or the error that stopped it.
template <class T>
using Result = ValueOr<T, OsError>;

// For operations that give nothing back but may fail.
using Status = Result<Done>;
inline Status success() { return Done{}; }

}  // namespace quarn::platform
