#include "core/update/address.h"

namespace quarn::update {
namespace {

// The host as either parser gives it: IPv6 with or without its brackets.
bool loopback(std::string_view host) {
  return host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost";
}

std::string quoted(std::string_view url) { return "\"" + std::string(url) + "\""; }

}  // namespace

std::optional<std::string> refused_address(std::string_view url, std::string_view scheme, std::string_view host) {
  if (scheme == "https" || (scheme == "http" && loopback(host))) return std::nullopt;
  return quoted(url) + " is not an HTTPS address";
}

std::optional<std::string> refused_redirect(std::string_view url, std::string_view scheme) {
  if (scheme == "https") return std::nullopt;
  return "it was sent on to " + quoted(url) + ", which is not an HTTPS address";
}

}  // namespace quarn::update
