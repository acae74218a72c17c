// Windows: the Recycle Bin through IFileOperation, all paths in one
// operation that can be undone, with no progress, confirmation or error
// dialog but the warning before an item that cannot be recycled is deleted
// for good; through SHFileOperationW with the same flags where the system
// has no IFileOperation.
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include "core/platform/error.h"
#include "core/platform/trash.h"
#include "core/platform/win32/shell_errors.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

constexpr DWORD kFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_WANTNUKEWARNING;

TrashOutcome failed(const std::string& why) { return {false, why}; }

std::string hresult_text(HRESULT hr) {
  // Win32 errors wrapped as results read as the errors themselves.
  if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return OsError{HRESULT_CODE(hr)}.message();
  return OsError{static_cast<int>(hr)}.message();
}

// Empty when IFileOperation is missing or not implemented; otherwise the outcome.
std::optional<TrashOutcome> with_file_operation(const std::vector<std::string>& paths) {
  IFileOperation* operation = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation)))) {
    return std::nullopt;
  }
  TrashOutcome outcome;
  HRESULT hr = operation->SetOperationFlags(kFlags);
  for (size_t i = 0; SUCCEEDED(hr) && i < paths.size(); ++i) {
    IShellItem* item = nullptr;
    hr = SHCreateItemFromParsingName(win32::path_of(paths[i]).c_str(), nullptr, IID_PPV_ARGS(&item));
    if (SUCCEEDED(hr)) {
      hr = operation->DeleteItem(item, nullptr);
      item->Release();
    }
  }
  if (SUCCEEDED(hr)) hr = operation->PerformOperations();
  if (hr == E_NOTIMPL) {  // present in name only: the shell's older call does the work
    operation->Release();
    return std::nullopt;
  }
  BOOL aborted = FALSE;
  if (SUCCEEDED(hr) && SUCCEEDED(operation->GetAnyOperationsAborted(&aborted)) && aborted) {
    outcome = failed("Some of the items were not moved to the Recycle Bin: the operation was aborted");
  } else if (FAILED(hr)) {
    outcome = failed(hresult_text(hr));
  }
  operation->Release();
  return outcome;
}

TrashOutcome with_shell_operation(const std::vector<std::string>& paths) {
  std::wstring from;  // each path ended by a NUL, the list by another
  for (const std::string& path : paths) from.append(win32::widen(path)).push_back(L'\0');
  from.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = static_cast<FILEOP_FLAGS>(kFlags);
  const int code = SHFileOperationW(&op);
  if (code != 0) {
    return failed("The items could not be moved to the Recycle Bin: " + win32::shell_operation_failure(code));
  }
  if (op.fAnyOperationsAborted)
    return failed("Some of the items were not moved to the Recycle Bin: the operation was aborted");
  return {};
}

}  // namespace

TrashOutcome move_to_trash(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::optional<TrashOutcome> outcome = with_file_operation(paths);
  if (SUCCEEDED(com)) CoUninitialize();
  return outcome ? *outcome : with_shell_operation(paths);
}

// The Recycle Bin keeps its own records, which only the shell restores.
RestoreOutcome restore_from_trash(const std::string&) {
  return {false, {}, "Restoring from the Recycle Bin is not available here; use the Recycle Bin itself."};
}

}  // namespace quarn::platform
