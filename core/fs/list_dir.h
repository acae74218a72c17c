// list_dir: the entries of one local folder as Entry records, in the order
// the file system gives them, with project kinds for sub-folders on request.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/text/json.h"

namespace quarn::fs {

// A folder's entries, written by the Entry writer while the folder is read.
// A folder of 100000 entries is worked on in blocks over the cores, each
// block writing its own text; keeping 100000 records only to write them
// afterwards would cost more than the listing itself.
struct Listing {
  std::vector<std::string> blocks;  // each the JSON of consecutive entries, comma-separated; in order
};

// The folder's entries, or "Can't open PATH: " and the system's reason.
Expected<Listing> list_dir(const std::string& path, bool detect);

// The entries as one JSON array.
void write_json(text::JsonWriter& out, const Listing& listing);

}  // namespace quarn::fs
