// Which addresses the updater fetches from, the same on every system: HTTPS
// anywhere, plain HTTP only from this machine's loopback address (where the
// tests serve their releases), and redirects to HTTPS only. Each system's
// download reads the scheme and host with its own URL parser, the one that
// then connects, so the rule sees the host that is really reached.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::update {

// Why `url` (whose parsed scheme, lower case, and host are given) may not be
// fetched, as a sentence; nothing when it may.
std::optional<std::string> refused_address(std::string_view url, std::string_view scheme, std::string_view host);

// Why a redirect to `url` may not be followed; nothing when it may.
std::optional<std::string> refused_redirect(std::string_view url, std::string_view scheme);

}  // namespace quarn::update
