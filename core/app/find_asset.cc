/*
 * Finds a page file by a linear search of the generated table. An empty path or "/" looks up
 * "/index.html".
 */
#include "core/app/assets.h"

namespace quarn::app {

const Asset* find_asset(std::string_view request_path) {
  if (request_path == "/" || request_path.empty()) request_path = "/index.html";
  for (const Asset& asset : page_assets()) {
    if (asset.path == request_path) return &asset;
  }
  return nullptr;
}

}  // namespace quarn::app
