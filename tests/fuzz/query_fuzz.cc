// The search query parser and the name score on any typed text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/search/query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t half = text.size() / 2;
  quarn::search::Query query = quarn::search::prepare_query(text.substr(0, half));
  (void)quarn::search::score_name(text.substr(half), query.needle);
  (void)quarn::search::score_name(query.needle, query.needle);
  return 0;
}
