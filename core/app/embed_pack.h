// How the embedding tool packs each page file: the build links one of
// embed_brotli.cc (the Linux programs, which decode with libbrotli) and
// embed_stored.cc (the Windows cross build, whose compiler has no Brotli;
// the files are stored as they are and served as stored).
#pragma once

#include <string>

namespace quarn::app {

std::string pack(const std::string& bytes);

}  // namespace quarn::app
