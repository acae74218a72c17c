// A stand-in for the outside programs the core starts (git, explorer.exe,
// wt, the editors), copied under their names. Under every name it appends
// one line to the file named by QUARN_STANDIN_LOG: its own name, then each
// argument as it received it, separated by tabs. As git it answers the
// probe's five questions; under other names its first argument may ask for
// a behaviour of the process tests.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void write_to(DWORD which, const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void log_line(const std::string& line) {
  wchar_t path[4096];
  const DWORD n = GetEnvironmentVariableW(L"QUARN_STANDIN_LOG", path, 4096);
  if (n == 0 || n >= 4096) return;
  HANDLE h = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const std::string text = line + "\n";
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
}

std::string base_name(std::wstring program) {
  const size_t slash = program.find_last_of(L"\\/");
  if (slash != std::wstring::npos) program = program.substr(slash + 1);
  std::string name = utf8(program);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") name.resize(name.size() - 4);
  return name;
}

// git's answers for the probe: what follows "-C folder" is the question.
int answer_as_git(const std::vector<std::string>& args) {
  size_t at = 0;
  while (at < args.size() && args[at] != "-C") ++at;
  std::string question;
  for (size_t i = at + 2; i < args.size(); ++i) question += (question.empty() ? "" : " ") + args[i];
  if (question == "branch --show-current")
    write_to(STD_OUTPUT_HANDLE, "feature/x\n");
  else if (question == "status --porcelain --ignore-submodules=dirty")
    write_to(STD_OUTPUT_HANDLE, " M a.txt\n M b.txt\n?? c.txt\n");
  else if (question == "status --porcelain=v2 --branch --ahead-behind --ignore-submodules=dirty")
    write_to(STD_OUTPUT_HANDLE,
             "# branch.oid 1111111111111111111111111111111111111111\n# branch.head feature/x\n"
             "# branch.upstream origin/feature/x\n# branch.ab +2 -1\n"
             "1 .M N... 100644 100644 100644 1111111111111111111111111111111111111111 "
             "1111111111111111111111111111111111111111 a.txt\n"
             "1 .M N... 100644 100644 100644 1111111111111111111111111111111111111111 "
             "1111111111111111111111111111111111111111 b.txt\n? c.txt\n");
  else if (question == "log -1 --format=%ct")
    write_to(STD_OUTPUT_HANDLE, "1700000000\n");
  else if (question == "remote get-url origin")
    write_to(STD_OUTPUT_HANDLE, "https://example.invalid/r.git\n");
  else if (question == "rev-list --left-right --count @{u}...HEAD")
    write_to(STD_OUTPUT_HANDLE, "1\t2\n");  // behind, then ahead
  else if (question.starts_with("config -z --show-scope --name-only --get-regexp"))
    return 1;  // no filter drivers
  else
    return 128;
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(utf8(argv[i]));
  const std::string name = base_name(count > 0 ? argv[0] : L"");
  std::string line = name;
  for (const std::string& a : args) line += "\t" + a;
  log_line(line);

  if (name == "git") return answer_as_git(args);
  if (!args.empty() && args[0] == "print-args") {
    for (size_t i = 1; i < args.size(); ++i) write_to(STD_OUTPUT_HANDLE, args[i] + "\n");
    return 0;
  }
  if (args.size() >= 2 && args[0] == "exit") {
    write_to(STD_OUTPUT_HANDLE, "to out");
    write_to(STD_ERROR_HANDLE, "to err");
    return std::atoi(args[1].c_str());
  }
  if (args.size() >= 2 && args[0] == "flood") {
    // More than a pipe holds on both streams: a reader that waits on one
    // while the other fills would never finish.
    const std::string block(std::atoi(args[1].c_str()), 'x');
    write_to(STD_ERROR_HANDLE, block);
    write_to(STD_OUTPUT_HANDLE, block);
    return 0;
  }
  if (!args.empty() && args[0] == "hang") {
    // A program that never ends by itself, after a first line.
    write_to(STD_OUTPUT_HANDLE, "started\n");
    Sleep(INFINITE);
  }
  if (args.size() >= 2 && args[0] == "spawn-holder") {
    // A program that starts a child of its own holding the same output
    // (as git's helpers can), prints that child's id, then ends ("exit") or
    // never ends ("hang").
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"holder hang";
    STARTUPINFOW info{};
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    info.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    info.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &info, &process)) return 9;
    write_to(STD_OUTPUT_HANDLE, std::to_string(process.dwProcessId) + "\n");
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (args[1] == "hang") Sleep(INFINITE);
    return 0;
  }
  if (!args.empty() && args[0] == "console") {
    // Whether the process was given a console window of its own.
    write_to(STD_OUTPUT_HANDLE, GetConsoleWindow() ? "window" : "none");
    return 0;
  }
  return 0;
}
