#include "core/app/assets.h"

#include <brotli/decode.h>

namespace quarn::app {

const Asset* find_asset(std::string_view request_path) {
  if (request_path == "/" || request_path.empty()) request_path = "/index.html";
  for (const Asset& asset : page_assets()) {
    if (asset.path == request_path) return &asset;
  }
  return nullptr;
}

std::optional<std::string> decompress(const Asset& asset) {
  std::string out(asset.size, '\0');
  size_t written = out.size();
  auto result = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &written,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || written != asset.size) return std::nullopt;
  return out;
}

}  // namespace quarn::app
