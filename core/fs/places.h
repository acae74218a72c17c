// places: the sidebar's fixed list of home, user folders and drives.
#pragma once

#include "core/commands/reply.h"

namespace quarn::fs {

// A JSON array of {"name", "path", "kind"}: "Home" ($HOME), the desktop,
// downloads, documents and pictures folders that exist, then "/" and the
// mounted volumes a desktop shows, each of kind "drive". Never an error.
Reply places();

}  // namespace quarn::fs
