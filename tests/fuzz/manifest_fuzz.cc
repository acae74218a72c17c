// The release manifest on any text a server could send: read, its download
// picked for two systems, and the offer written for the page, whose JSON
// (the manifest's own text inside it) must read back as JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/update/manifest.h"
#include "core/update/updater.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto release = quarn::update::read_manifest(text);
  if (!release) return 0;
  if (release->version.size() > quarn::update::kMostVersionChars) __builtin_trap();
  for (const char* target : {"linux-x86_64", "windows-x86_64"}) {
    auto download = quarn::update::download_for(*release, target);
    if (download) (void)download->url.size();
  }
  std::string out;
  quarn::text::JsonWriter writer(out);
  write_json(writer, std::optional<quarn::update::UpdateOffer>{quarn::update::UpdateOffer{
                         1, "0.1.0", release->version, release->pub_date, release->notes, release->raw_json}});
  if (!nlohmann::json::accept(out)) __builtin_trap();
  return 0;
}
