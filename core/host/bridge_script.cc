#include "core/host/bridge_script.h"

#include "core/commands/reply.h"
#include "core/platform/platform.h"

namespace quarn::host {

namespace {

// Replies are parsed by the page from text (JSON.parse, response.json()), never built as
// objects by the host: that keeps key order and keeps the UI thread free.
constexpr std::string_view kScript = R"JS((() => {
  if (window.__quarn) return;
  const invokePath = @INVOKE@;
  const filePrefix = @FILES@;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[@HANDLER@];
  const unreachable = "The command bridge could not be reached.";
  const has = (answer, key) => Object.prototype.hasOwnProperty.call(answer, key);
  const unwrap = (answer) => (has(answer, "ok") ? answer.ok : Promise.reject(String(answer.err)));
  const fetchEnvelope = (path, init) =>
    fetch(path, init).then(
      (response) => {
        if (!response.ok) {
          return Promise.reject("The command bridge refused the request (HTTP " + response.status + ").");
        }
        return response.json().then(unwrap);
      },
      () => Promise.reject(unreachable));
  const request = (cmd, args) => JSON.stringify({ cmd: String(cmd), args: args ?? {} });
  const invoke = handler
    ? (cmd, args) =>
        handler.postMessage(request(cmd, args)).then(
          (text) => {
            const answer = JSON.parse(text);
            return has(answer, "fetch") ? fetchEnvelope(answer.fetch, { cache: "no-store" }) : unwrap(answer);
          },
          () => Promise.reject(unreachable))
    : (cmd, args) =>
        fetchEnvelope(invokePath, {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: request(cmd, args),
          cache: "no-store",
        });
  const bridge = Object.freeze({
    invoke,
    fileUrl: (path) => filePrefix + encodeURIComponent(String(path)),
    platform: @PLATFORM@,
  });
  Object.defineProperty(window, "__quarn", { value: bridge, enumerable: false, configurable: false, writable: false });
})();
)JS";

void replace(std::string& text, std::string_view marker, const std::string& value) {
  auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view file_url_prefix) {
  std::string script(kScript);
  replace(script, "@INVOKE@", json_quote(kInvokePath));
  replace(script, "@FILES@", json_quote(file_url_prefix));
  replace(script, "@HANDLER@", json_quote(kMessageHandler));
  replace(script, "@PLATFORM@", json_quote(platform::kName));
  return script;
}

}  // namespace quarn::host
