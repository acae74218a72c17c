// What the system lends the process. A file explorer walks trees far deeper
// than the common default of open files (1024) is meant for, and runs
// several walks and copies at once, so every host asks for all it may have.
#pragma once

namespace quarn::platform {

// Raises the soft limit of open files to the hard limit; where that fails
// the limit stays as it was. Every host calls this once at start. The
// programs this process starts get back the limit it had before.
void raise_open_file_limit();

}  // namespace quarn::platform
