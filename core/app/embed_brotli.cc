/*
 * Compresses one page file with Brotli at the highest quality in text mode, giving the stored form
 * that the Brotli decompress turns back into the file.
 */
#include <brotli/encode.h>

#include <stdexcept>

#include "core/app/embed_pack.h"

namespace quarn::app {

std::string pack(const std::string& bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  // When the bound is zero, there is still 64 bytes of room.
  std::string out(size ? size : 64, '\0');
  size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

}  // namespace quarn::app
