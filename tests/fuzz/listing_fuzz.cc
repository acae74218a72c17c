// The remote listing parser on any output a remote shell could print.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ssh/ssh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view output(reinterpret_cast<const char*>(data), size);
  quarn::ssh::RemoteListing listing = quarn::ssh::parse_listing(output);
  std::string out;
  quarn::text::JsonWriter writer(out);
  write_json(writer, listing);
  return 0;
}
