// The page-side half of the command bridge, the same in every host: it is
// installed before any page script runs and defines `window.__quarn`.
#pragma once

#include <string>
#include <string_view>

namespace quarn::host {

// Where the page posts `{"cmd": name, "args": {...}}`, on its own origin.
inline constexpr std::string_view kInvokePath = "/__quarn/invoke";

// `file_url_prefix` is what a percent-encoded absolute path is appended to,
// to make a URL the web view can load (image previews).
std::string bridge_script(std::string_view file_url_prefix);

}  // namespace quarn::host
