// Windows: a program gets one command line, not a list of arguments. These
// build it so that the program's own parser (the rules of
// CommandLineToArgvW, which the C runtime follows too) gives back exactly
// the list, and escape it once more for the command interpreter, whose
// parser is another one. Only core/platform/win32/ and its tests include
// this.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::platform::win32 {

// One argument as CommandLineToArgvW reads it back: unchanged when it has
// no space, tab, line break or double quote and is not empty; otherwise in
// double quotes, with each quote and each run of backslashes before a quote
// (or before the closing quote) escaped.
// `always` quotes any argument.
std::wstring quote_argument(std::wstring_view argument, bool always = false);

// The program and its arguments, each quoted, separated by spaces.
std::wstring command_line(std::wstring_view program, const std::vector<std::string>& args);

// The command line of "cmd /C" followed by `args`: each argument quoted as
// above, then every character the interpreter gives a meaning to
// (( ) % ! ^ " < > & |) prefixed with its escape character "^", so the
// interpreter runs the one command and passes each argument on unchanged.
// An argument holding any of them (or ";", "," or "=", which separate
// arguments for it) is always quoted: a batch file that gets it reads it
// again, and only the quotes keep it one plain argument there.
// Nothing when an argument holds what no escaping carries through the
// interpreter (a line break or a NUL) or a double quote, which a batch file
// such as an editor's launcher would read as the end of a quoted argument.
std::optional<std::wstring> cmd_command_line(std::wstring_view cmd_path, const std::vector<std::string>& args);

// The executable file for `name`: a path (with "\", "/" or ":") is taken
// as it is; a bare name is looked up in this program's own folder, the
// system folder, the Windows folder and then each folder of PATH (never the
// current folder), with ".exe" added when the name has no extension.
// Empty when nothing is found.
std::wstring find_program(std::string_view name);

}  // namespace quarn::platform::win32
