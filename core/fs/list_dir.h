// list_dir: the entries of one local folder as Entry records, in the order
// the file system gives them, with project kinds for sub-folders on request.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/fs/entry.h"
#include "core/text/json.h"

namespace quarn::fs {

struct Listing {
  std::vector<Entry> entries;
};

// The folder's entries, or "Can't open PATH: " and the system's reason.
Expected<Listing> list_dir(const std::string& path, bool detect);

// The entries as a JSON array. A large listing is written in blocks over the
// cores, each block on its own string, joined in order.
void write_json(text::JsonWriter& out, const Listing& listing);

}  // namespace quarn::fs
