// list_dir: the entries of one local folder as Entry records, in the order
// the file system gives them, with project kinds for sub-folders on request.
#pragma once

#include <string>

#include "core/commands/reply.h"

namespace quarn::fs {

Reply list_dir(const std::string& path, bool detect);

}  // namespace quarn::fs
