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
std::string bridge_script(std::string_view file_url_prefix, std::string_view transport);

}  // namespace quarn::host
