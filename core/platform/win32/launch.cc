// Windows: the detached launch through CreateProcessW. The child's standard
// streams are the null device, it inherits no other handle of ours, and its
// process and thread handles are closed at once: nothing waits for it.
#include <windows.h>

#include "core/platform/launch.h"
#include "core/platform/win32/command_line.h"
#include "core/platform/win32/start.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {

namespace win32 {

UniqueHandle open_null(bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return UniqueHandle(CreateFileW(L"NUL", write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr));
}

Result<UniqueHandle> start_process(const Start& start) {
  // Only these handles reach the child, whatever else is inheritable at
  // the moment another thread starts a program of its own.
  std::vector<HANDLE> handles;
  for (HANDLE h : {start.input, start.output, start.error}) {
    bool listed = false;
    for (HANDLE seen : handles) listed = listed || seen == h;
    if (h && h != INVALID_HANDLE_VALUE && !listed) handles.push_back(h);
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return last_error();
  if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                 handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
    OsError error = last_error();
    DeleteProcThreadAttributeList(attributes);
    return error;
  }
  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = start.input;
  info.StartupInfo.hStdOutput = start.output;
  info.StartupInfo.hStdError = start.error;
  info.lpAttributeList = attributes;

  std::wstring line = start.command_line;  // CreateProcessW may write to it
  PROCESS_INFORMATION process{};
  // A child that joins a job starts suspended, so whatever it starts in
  // turn is in the job as well.
  const DWORD suspended = start.job ? CREATE_SUSPENDED : 0;
  const BOOL created =
      CreateProcessW(start.program.c_str(), line.data(), nullptr, nullptr, TRUE,
                     start.flags | suspended | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                     const_cast<wchar_t*>(start.environment), start.folder.empty() ? nullptr : start.folder.c_str(),
                     &info.StartupInfo, &process);
  OsError error = last_error();
  DeleteProcThreadAttributeList(attributes);
  if (!created && (error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND)) {
    error.code = kProgramNotFound;
  }
  if (!created) return error;
  UniqueHandle child(process.hProcess), thread(process.hThread);
  if (start.job) {
    // A job that refuses it (a job of ours that forbids nesting, on old
    // systems) leaves the child on its own: it is then ended alone.
    AssignProcessToJobObject(start.job, child.get());
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
      const OsError failed = last_error();
      TerminateProcess(child.get(), 1);
      return failed;
    }
  }
  return child;  // nothing here waits on the thread
}

Status start_detached(Start start) {
  const UniqueHandle input = open_null(false), output = open_null(true);
  start.input = input.get();
  start.output = output.get();
  start.error = output.get();
  auto process = start_process(start);
  if (!process) return process.error();
  return success();
}

}  // namespace win32

Status launch_detached(const LaunchRequest& request) {
  const std::wstring program = win32::find_program(request.program);
  if (program.empty()) return OsError{win32::kProgramNotFound};
  win32::Start start;
  start.program = program;
  start.command_line = win32::command_line(win32::widen(request.program), request.args);
  start.folder = win32::widen(request.working_folder);
  return win32::start_detached(std::move(start));
}

std::string find_on_path(const std::string& name) {
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return {};
  return win32::narrow(win32::find_program(name));
}

}  // namespace quarn::platform
