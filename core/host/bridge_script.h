// The page-side half of the command bridge, the same in every host: it is
// installed before any page script runs and defines `window.__quarn`.
//
// Two transports carry the same envelopes. Every host answers a POST of
// `{"cmd", "args"}` to kInvokePath on the page's own origin. A web view that
// offers a script-message handler named kMessageHandler gets the request as
// a JSON string there instead, which costs about half as much per call, and
// answers with the envelope text; a reply too big to pass as one string
// without holding up the host's UI thread is answered with
// `{"fetch": path}` instead, and the page fetches the envelope from that
// path of its own origin, once.
#pragma once

#include <string>
#include <string_view>

namespace quarn::host {

// Where the page posts `{"cmd": name, "args": {...}}`, on its own origin.
inline constexpr std::string_view kInvokePath = "/__quarn/invoke";
inline constexpr std::string_view kMessageHandler = "quarn";

// `file_url_prefix` is what a percent-encoded absolute path is appended to,
// to make a URL the web view can load (image previews).
std::string bridge_script(std::string_view file_url_prefix);

}  // namespace quarn::host
