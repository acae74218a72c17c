/*
 * Builds the page side of the command bridge by filling markers in one fixed JavaScript template,
 * and builds the short scripts that push host events into it. bridge_script copies the template
 * and replaces each marker once, either with a JSON-quoted string or literal or with JavaScript
 * the host supplies. event_script's output calls window.__quarn.deliver, which passes each event
 * to the page's listener or queues it until listen is called. The template returns early when
 * window.__quarn already exists, so a second injection leaves the first bridge in place.
 */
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
  // Events from the host: one listener, the page's; what comes before it
  // listens waits, in order.
  let listener = null;
  const waiting = [];
  const bridge = Object.freeze({
    invoke: (cmd, args) => send(JSON.stringify({ cmd: String(cmd), args: args ?? {} })).then(unwrap),
    fileUrl: (path) => filePrefix + encodeURIComponent(String(path)),
    platform: @PLATFORM@,
    updatesItself: @UPDATES@,
    deliver: (name, text) => {
      const event = { name: String(name), payload: JSON.parse(String(text)) };
      if (listener) listener(event);
      else waiting.push(event);
    },
    listen: (handler) => {
      listener = handler;
      for (const event of waiting.splice(0)) handler(event);
    },
  });
  Object.defineProperty(window, "__quarn", { value: bridge, enumerable: false, configurable: false, writable: false });
  ((deliver) => { @EVENTS@ })(bridge.deliver);
})();
)JS";

// Only the first occurrence is replaced, and a missing marker leaves the text unchanged; each
// marker appears exactly once in kScript.
void replace(std::string& text, std::string_view marker, std::string_view value) {
  auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

// The payload is JSON-quoted too, so deliver receives it as a string and runs JSON.parse on it;
// the guard makes the script a no-op on a page without the bridge.
std::string event_script(std::string_view name, std::string_view payload) {
  return "window.__quarn && window.__quarn.deliver(" + json_quote(name) + ", " + json_quote(payload) + ");";
}

// updates_itself becomes a bare JavaScript boolean, while the prefix and platform name become
// quoted strings; an empty events leaves an empty arrow body that does nothing.
std::string bridge_script(std::string_view file_url_prefix, std::string_view transport, bool updates_itself,
                          std::string_view events) {
  std::string script(kScript);
  replace(script, "@UPDATES@", updates_itself ? "true" : "false");
  replace(script, "@FILES@", json_quote(file_url_prefix));
  replace(script, "@PLATFORM@", json_quote(platform::kName));
  // Last, the later marker first: the host's own texts are never searched
  // for markers.
  replace(script, "@EVENTS@", events);
  replace(script, "@TRANSPORT@", transport);
  return script;
}

}  // namespace quarn::host
