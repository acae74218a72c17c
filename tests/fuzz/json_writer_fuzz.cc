// The one JSON writer on any text and numbers: what it writes always parses,
// and valid UTF-8 text reads back as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/text/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double floating = 0;
  std::uint64_t unsigned_number = 0;
  std::int64_t signed_number = 0;
  if (size >= 8) {
    std::memcpy(&floating, data, 8);
    std::memcpy(&unsigned_number, data, 8);
    std::memcpy(&signed_number, data, 8);
  }
  std::string out;
  quarn::text::JsonWriter writer(out);
  writer.open_object();
  writer.key("text").string(text);
  writer.key("floating").floating(floating);
  writer.key("unsigned").number(unsigned_number);
  writer.key("signed").integer(signed_number);
  writer.key("list").open_array().string(text).null().boolean(true).close_array();
  writer.close_object();
  auto parsed = nlohmann::json::parse(out, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) __builtin_trap();
  if (parsed["unsigned"].get<std::uint64_t>() != unsigned_number) __builtin_trap();
  if (parsed["signed"].get<std::int64_t>() != signed_number) __builtin_trap();
  // Valid UTF-8 (which nlohmann's own dump accepts) comes back byte for byte.
  try {
    (void)nlohmann::json(std::string(text)).dump();
  } catch (const nlohmann::json::exception&) {
    return 0;  // not UTF-8: the writer replaced what was invalid
  }
  if (parsed["text"].get<std::string>() != text) __builtin_trap();
  return 0;
}
