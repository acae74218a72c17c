// The dev host's door: which requests it lets in. Every request must name
// this host as its Host, come from no other origin (when it names one) and
// carry the run's token, as a query parameter, a cookie or a header.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarn::host::dev {

// What of a request the door looks at, as the client sent it.
struct RequestHead {
  std::string host;                   // the Host header
  std::optional<std::string> origin;  // the Origin header, when sent
  std::string token_param;            // the "token" query parameter
  std::string cookie;                 // the Cookie header
  std::string token_header;           // the X-Quarn-Token header
};

// The value of the cookie `name` in a Cookie header ("a=1; b=2"), or empty.
std::string cookie_value(std::string_view cookies, std::string_view name);

// Whether the request may go on to the routes. `own_host` is
// "127.0.0.1:PORT"; an empty token never admits anything.
bool admitted(const RequestHead& head, std::string_view own_host, std::string_view token, std::string_view cookie_name);

}  // namespace quarn::host::dev
