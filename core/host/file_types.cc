/*
 * Picks the type of a served file: the text after the last dot, lower-cased, looked up in
 * kImageTypes.
 */
#include "core/host/file_types.h"

#include <string>

namespace quarn::host {

const char* file_type_for(std::string_view path) {
  const auto dot = path.rfind('.');
  // A dot before the last slash, as in "a.d/file", belongs to a folder, so that path has no
  // extension.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return kPlainBytes;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  for (const FileType& known : kImageTypes) {
    if (extension == known.extension) return known.type;
  }
  return kPlainBytes;
}

}  // namespace quarn::host
