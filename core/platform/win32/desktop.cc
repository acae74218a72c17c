// Windows: File Explorer for the associated program and for showing an
// item, Windows Terminal with PowerShell through the command interpreter as
// its fallback, editors' launchers (scripts) through the command
// interpreter without a console window, and the per-user installs under
// %LOCALAPPDATA%\Programs.
#include <windows.h>

#include "core/platform/desktop.h"
#include "core/platform/dir.h"
#include "core/platform/launch.h"
#include "core/platform/path_parts.h"
#include "core/platform/win32/command_line.h"
#include "core/platform/win32/start.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

LaunchFailure failure_of(const Status& status) {
  if (status) return std::nullopt;
  return status.error().message();
}

LaunchFailure launch(const std::string& program, std::vector<std::string> args) {
  return failure_of(launch_detached({program, std::move(args)}));
}

// "cmd /C" and the arguments, escaped for the interpreter (command_line.h).
LaunchFailure through_cmd(const std::vector<std::string>& args, bool no_window) {
  win32::Start start;
  start.program = win32::find_program("cmd");
  if (start.program.empty()) return OsError{win32::kProgramNotFound}.message();
  auto line = win32::cmd_command_line(L"cmd", args);
  if (!line) return OsError{ERROR_INVALID_PARAMETER}.message();
  start.command_line = std::move(*line);
  start.flags = no_window ? CREATE_NO_WINDOW : 0;
  return failure_of(win32::start_detached(std::move(start)));
}

// Windows Terminal splits its command line into commands at each ";"
// unless it is escaped; a ";" in a folder name must stay part of it.
std::string for_terminal(const std::string& arg) {
  std::string out;
  for (char c : arg) {
    if (c == ';') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// PowerShell ends a single-quoted string at any of its five single quotes;
// each is doubled to stand for itself.
std::string powershell_quoted(const std::string& text) {
  static const char* const kQuotes[] = {"'", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"};
  std::string out = "'";
  for (size_t i = 0; i < text.size();) {
    bool doubled = false;
    for (const char* q : kQuotes) {
      const std::string_view quote(q);
      if (text.compare(i, quote.size(), quote) == 0) {
        out.append(quote).append(quote);
        i += quote.size();
        doubled = true;
        break;
      }
    }
    if (!doubled) out.push_back(text[i++]);
  }
  return out + "'";
}

std::optional<std::string> programs_folder() {
  wchar_t buffer[32768];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
  if (n == 0 || n >= 32768) return std::nullopt;
  auto text = win32::narrow_exact(std::wstring_view(buffer, n));
  if (!text) return std::nullopt;
  return join(*text, "Programs");
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

LaunchFailure open_with_default(const std::string& path) { return launch("explorer.exe", {path}); }

std::string_view file_manager_name() { return "File Explorer"; }

LaunchFailure show_in_file_manager(const std::string& path) { return launch("explorer.exe", {"/select," + path}); }

LaunchFailure open_terminal(const std::string& folder, const std::vector<std::string>& command) {
  std::vector<std::string> args;
  if (!folder.empty()) args = {"-d", folder};
  args.insert(args.end(), command.begin(), command.end());
  for (std::string& arg : args) arg = for_terminal(arg);
  if (!launch("wt", args)) return std::nullopt;

  // No Windows Terminal: a console window through "start", running the
  // command, or PowerShell in the folder.
  std::vector<std::string> fallback{"start", ""};
  if (command.empty()) {
    fallback.insert(fallback.end(),
                    {"powershell", "-NoExit", "-Command", "Set-Location -LiteralPath " + powershell_quoted(folder)});
  } else {
    fallback.insert(fallback.end(), command.begin(), command.end());
  }
  return through_cmd(fallback, false);
}

LaunchFailure run_launcher(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> line{program};
  line.insert(line.end(), args.begin(), args.end());
  return through_cmd(line, true);
}

std::optional<std::string> find_editor(Editor which) {
  auto programs = programs_folder();
  if (!programs) return std::nullopt;
  if (which == Editor::antigravity) {
    std::string program = join(join(*programs, "antigravity"), "Antigravity.exe");
    if (!metadata(program, true)) return std::nullopt;
    return program;
  }
  const std::string folder = join(*programs, "t3code");
  auto dir = Dir::open(folder);
  if (!dir) return std::nullopt;
  DirEntry entry;
  while (dir->next(entry)) {
    if (starts_with(entry.name, "T3 Code") && ends_with(entry.name, ".exe")) return join(folder, entry.name);
  }
  return std::nullopt;
}

}  // namespace quarn::platform
