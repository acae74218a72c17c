#include "tests/windows/standins.h"

#include <windows.h>

#include "core/platform/win32/wide.h"

namespace quarn::testing {

using platform::win32::widen;

StandIns::StandIns(const Scratch& scratch, const std::vector<std::string>& names)
    : folder_(scratch / "bin"), log_(scratch / "starts.log") {
  make_folder(folder_);
  for (const std::string& name : names) {
    CopyFileW(widen(QUARN_STANDIN).c_str(), widen(folder_ + "\\" + name + ".exe").c_str(), FALSE);
  }
  wchar_t old[32768];
  const DWORD n = GetEnvironmentVariableW(L"PATH", old, 32768);
  // If PATH is unset or does not fit the buffer, it is saved as empty.
  old_path_.assign(old, n < 32768 ? n : 0);
  SetEnvironmentVariableW(L"PATH", (widen(folder_) + L";" + old_path_).c_str());
  SetEnvironmentVariableW(L"QUARN_STANDIN_LOG", widen(log_).c_str());
}

StandIns::~StandIns() {
  SetEnvironmentVariableW(L"PATH", old_path_.c_str());
  // Passing nullptr deletes the variable instead of setting it to empty.
  SetEnvironmentVariableW(L"QUARN_STANDIN_LOG", nullptr);
}

std::vector<std::vector<std::string>> StandIns::starts(size_t count, int wait_ms) const {
  // Rereads the whole log every 50 ms until count lines are found or wait_ms has passed. With
  // wait_ms 120 it reads at 0, 50, 100 and 150 ms, then returns. The defaults read only once.
  for (int waited = 0;; waited += 50) {
    std::vector<std::vector<std::string>> out;
    const std::string text = read_file(log_);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) break;  // a line still being written
      std::vector<std::string> fields;
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();  // a batch file's echo
      for (size_t f = 0;;) {
        size_t tab = line.find('\t', f);
        // Splits on tabs, so "git\t-C\tx" gives three fields and an empty line gives one empty
        // field.
        fields.push_back(line.substr(f, tab == std::string::npos ? std::string::npos : tab - f));
        if (tab == std::string::npos) break;
        f = tab + 1;
      }
      out.push_back(fields);
      at = end + 1;
    }
    if (out.size() >= count || waited >= wait_ms) return out;
    Sleep(50);
  }
}

}  // namespace quarn::testing
