// The page's files as the Windows build stores them: as they are (the
// embedding tool's embed_stored.cc), so serving one is a copy.
#include "core/app/assets.h"

namespace quarn::app {

std::optional<std::string> decompress(const Asset& asset) {
  if (asset.data.size() != asset.size) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(asset.data.data()), asset.data.size());
}

}  // namespace quarn::app
