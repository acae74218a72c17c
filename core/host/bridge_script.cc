#include "core/host/bridge_script.h"

#include "core/commands/reply.h"
#include "core/platform/platform.h"

namespace quarn::host {

namespace {

// Replies are parsed by the page from text (JSON.parse, response.json()), never built as
// objects by the host: that keeps key order and keeps the UI thread free.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__quarn) return;
  const filePrefix = @FILES@;
  const unreachable = "The command bridge could not be reached.";
  const has = (answer, key) => Object.prototype.hasOwnProperty.call(answer, key);
  const unwrap = (answer) => (has(answer, "ok") ? answer.ok : Promise.reject(String(answer.err)));
  const fetchEnvelope = (path, init) =>
    fetch(path, init).then(
      (response) => {
        if (!response.ok) {
          return Promise.reject("The command bridge refused the request (HTTP " + response.status + ").");
        }
        return response.json();
      },
      () => Promise.reject(unreachable));
  const send = @TRANSPORT@;
  const bridge = Object.freeze({
    invoke: (cmd, args) => send(JSON.stringify({ cmd: String(cmd), args: args ?? {} })).then(unwrap),
    fileUrl: (path) => filePrefix + encodeURIComponent(String(path)),
    platform: @PLATFORM@,
  });
  Object.defineProperty(window, "__quarn", { value: bridge, enumerable: false, configurable: false, writable: false });
})();
)JS";

void replace(std::string& text, std::string_view marker, std::string_view value) {
  auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view file_url_prefix, std::string_view transport) {
  std::string script(kScript);
  replace(script, "@FILES@", json_quote(file_url_prefix));
  replace(script, "@PLATFORM@", json_quote(platform::kName));
  // Last: the host's own text is never searched for markers.
  replace(script, "@TRANSPORT@", transport);
  return script;
}

}  // namespace quarn::host
