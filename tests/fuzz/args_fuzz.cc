// The command table's argument decoding: any request text is parsed as the
// hosts parse it, refused when it nests too deep, and then read by every
// key and type the commands take, without running any command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto args = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return 0;
  if (quarn::refuse_deep_args("fuzz", args)) return 0;
  for (const char* key : {"path", "paths", "detect", "root", "query", "limit", "dest", "mv", "host", "target",
                          "newName", "parent", "name", "ms", "rid"}) {
    std::string text;
    std::vector<std::string> texts;
    bool flag = false;
    std::uint64_t count = 0;
    quarn::ArgReader a("fuzz", args), b("fuzz", args), c("fuzz", args), d("fuzz", args);
    a.string(key, text);
    b.strings(key, texts);
    c.boolean(key, flag);
    d.count(key, count);
    for (const auto* reader : {&a, &b, &c, &d}) (void)reader->failure().text.size();
    // A string that was accepted holds no U+0000.
    if (!a.failed() && text.find('\0') != std::string::npos) __builtin_trap();
  }
  return 0;
}
