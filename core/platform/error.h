// Errors of the operating system as values. An `OsError` carries the
// system's code; its text is what the user sees, in the form
// "No such file or directory (os error 2)". Nothing here throws.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quarn::platform {

struct OsError {
  int code = 0;
  // The system's description followed by " (os error N)".
  std::string message() const;
};

// The error of the last failed system call on this thread.
OsError last_error();

// A value or the error that stopped it, in the spirit of ErrorOr<T>.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(OsError error) : state_(error) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  OsError error() const { return std::get<1>(state_); }

 private:
  std::variant<T, OsError> state_;
};

// For operations that give nothing back but may fail.
struct Done {};
using Status = Result<Done>;
inline Status success() { return Done{}; }

}  // namespace quarn::platform
