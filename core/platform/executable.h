// Whether a file's bytes can be this system's program: the executable
// format the system loads (ELF on Linux, PE on Windows), for the processor
// and word size this build runs on, and whole (every part the header names
// lies inside the file). The updater asks before it puts a download in
// place of the running program, so a signed file that cannot start never
// replaces one that can. Defined in the folder of the target's system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::platform {

// Why `bytes` cannot be this system's program, as a sentence's end ("it is
// not an ELF executable"), or nothing when they can be.
std::optional<std::string> not_a_program(std::string_view bytes);

}  // namespace quarn::platform
