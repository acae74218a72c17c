// Windows: starting a program from a command line already built (see
// command_line.h), for launch.cc, process.cc and desktop.cc. The child
// inherits only the handles listed here. Only core/platform/win32/ includes
// this.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/platform/error.h"
#include "core/platform/win32/unique_handle.h"

namespace quarn::platform::win32 {

// The failure of a start whose program is not there: the user reads
// "program not found", as on every system, not the file system's text. Bit
// 29 marks a code as the application's own, so the system never gives it.
constexpr int kProgramNotFound = 0x20000000 | ERROR_FILE_NOT_FOUND;

struct Start {
  std::wstring program;                                       // the executable's full path (find_program)
  std::wstring command_line;                                  // its whole command line, argument 0 included
  DWORD flags = 0;                                            // creation flags (CREATE_NO_WINDOW, ...)
  std::wstring folder;                                        // working folder; empty: this process's own
  const wchar_t* environment = nullptr;                       // a UTF-16 block, or this process's
  HANDLE input = nullptr, output = nullptr, error = nullptr;  // inheritable
  HANDLE job = nullptr;  // a job object the child joins before it runs a single instruction
};

// Creates the process and gives its handle; the handle of its first thread
// is closed at once. A program file that is not there fails with
// kProgramNotFound.
Result<UniqueHandle> start_process(const Start& start);

// The null device, opened inheritable for a child's standard stream.
UniqueHandle open_null(bool write);

// Starts the program on the null device and lets it go at once.
Status start_detached(Start start);

}  // namespace quarn::platform::win32
