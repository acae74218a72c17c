// Windows: the one owner of a kernel handle, closed when its owner goes.
// Both INVALID_HANDLE_VALUE (what CreateFileW fails with) and null (what
// CreatePipe and the process calls fail with) mean no handle. Where the
// moment of the close matters (a pipe's end that must go before a wait)
// the owner calls `reset()` there. Only core/platform/win32/ and test
// support include this.
#pragma once

#include <windows.h>

#include <utility>

namespace quarn::platform::win32 {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

  // Gives the handle up without closing it.
  HANDLE release() { return std::exchange(handle_, nullptr); }

  // Closes the handle held, if any, and holds `handle` instead.
  void reset(HANDLE handle = nullptr) {
    if (ok()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace quarn::platform::win32
