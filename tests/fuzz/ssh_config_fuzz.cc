// The ssh configuration parser on any file content.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ssh/ssh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view content(reinterpret_cast<const char*>(data), size);
  for (const std::string& host : quarn::ssh::config_hosts(content)) (void)host.size();
  return 0;
}
