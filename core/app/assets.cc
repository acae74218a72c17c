// The page's files as the Linux build stores them: Brotli-compressed.
#include "core/app/assets.h"

#include <brotli/decode.h>

namespace quarn::app {

std::optional<std::string> decompress(const Asset& asset) {
  std::string out(asset.size, '\0');
  size_t written = out.size();
  auto result =
      BrotliDecoderDecompress(asset.data.size(), asset.data.data(), &written, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || written != asset.size) return std::nullopt;
  return out;
}

}  // namespace quarn::app
