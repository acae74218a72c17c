#include "tests/windows/wine.h"

#include <windows.h>

namespace quarn::testing {

bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace quarn::testing
