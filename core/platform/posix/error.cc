// POSIX: error texts from strerror_r, numbered with errno.
#include <cerrno>
#include <cstring>

#include "core/platform/error.h"

namespace quarn::platform {

std::string OsError::message() const {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  const char* text = strerror_r(code, buf, sizeof buf);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

OsError last_error() { return OsError{errno}; }

}  // namespace quarn::platform
