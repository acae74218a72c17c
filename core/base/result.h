// Values or the error that stopped them, in the spirit of ErrorOr<T>. Two
// kinds of error travel this way: the platform layer's (`platform::Result<T>`,
// carrying the system's code) and the one sentence a user reads
// (`Expected<T>`, what the features return). Only the command layer turns an
// `Expected` into a reply; nothing here throws.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quarn {

template <class T, class E>
class ValueOr {
 public:
  ValueOr(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  ValueOr(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// What an operation that gives nothing back answers when it worked.
struct Done {};

// A failure as the user reads it: one sentence, shown unchanged.
struct Error {
  std::string message;
};

template <class T>
using Expected = ValueOr<T, Error>;

}  // namespace quarn
