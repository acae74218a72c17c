// The page-side half of the command bridge, the same in every host: it is
// installed before any page script runs and defines `window.__quarn`.
//
// How a request travels is the host's own part: each host supplies its
// transport, a JavaScript expression whose value is a function from the
// request text `{"cmd": name, "args": {...}}` to a promise of the parsed
// envelope, `{"ok": value}` or `{"err": text}`. The script gives the
// transport these names in its scope:
//   fetchEnvelope(path, init)  fetch() on the page's own origin; resolves
//                              with the parsed envelope, rejects with a
//                              plain error text
//   unreachable                the text for a bridge that cannot be reached
//   has(object, key)           an own-property test
//
// The other way, host to page, is one channel of named events: the host runs
// event_script(name, payload) in the page's main frame, and the page's one
// listener (`window.__quarn.listen`, given by commands.ts) receives
// `{name, payload}`. Events that arrive before the page listens wait for it.
// The events:
//   open  {"folders": [{"path": folder, "select": [full paths]}], "replace": bool}
//         show each folder in a tab of its own with those entries selected;
//         with "replace" the first one takes the current tab's place (a new
//         window's first folder).
//   changed  {"path": folder}
//         the entries of a local folder the page named in "watch:set" (or
//         of its repository's .git folder) changed; reports of one folder
//         come at most every few hundred milliseconds while it keeps changing.
// A host whose events cannot be run in the page supplies `events`: a script
// run once the bridge exists, with `deliver(name, jsonText)` in its scope,
// that brings them in (the dev host's event stream).
#pragma once

#include <string>
#include <string_view>

namespace quarn::host {

// Where every host answers a POST of the request text with the envelope, on
// the page's own origin: the dev host's transport, and a way in for tests
// of the window host.
inline constexpr std::string_view kInvokePath = "/__quarn/invoke";

// `file_url_prefix` is what a percent-encoded absolute path is appended to,
// to make a URL the web view can load (image previews).
// `updates_itself` tells the page whether to offer the update check.
std::string bridge_script(std::string_view file_url_prefix, std::string_view transport, bool updates_itself,
                          std::string_view events = {});

// The script that hands the page event `name` with `payload`, a JSON text.
std::string event_script(std::string_view name, std::string_view payload);

}  // namespace quarn::host
