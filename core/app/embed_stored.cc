/*
 * Packs a page file unchanged, so the stored decompress serves a plain copy.
 */
#include "core/app/embed_pack.h"

namespace quarn::app {

std::string pack(const std::string& bytes) { return bytes; }

}  // namespace quarn::app
