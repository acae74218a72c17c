/*
 * Decides whether a dev-host request gets in. admitted compares the Host, and any Origin, with
 * this host's own address, and accepts the run's token from any one of three places. It uses
 * cookie_value to pick the token out of the Cookie header.
 */
#include "core/host/dev/request.h"

namespace quarn::host::dev {

std::string cookie_value(std::string_view cookies, std::string_view name) {
  const std::string key = std::string(name) + "=";
  for (std::size_t at = 0; at < cookies.size();) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
    std::size_t end = cookies.find(';', at);
    if (end == std::string_view::npos) end = cookies.size();
    // A match needs "name=" at the very start of an entry, so "xname=1" is never taken for "name";
    // the first matching entry wins.
    if (cookies.compare(at, key.size(), key) == 0) {
      return std::string(cookies.substr(at + key.size(), end - at - key.size()));
    }
    at = end;
  }
  return {};
}

bool admitted(const RequestHead& head, std::string_view own_host, std::string_view token,
              std::string_view cookie_name) {
  if (token.empty()) return false;
  const bool host_ok = head.host == own_host;
  const bool origin_ok = !head.origin || *head.origin == "http://" + std::string(own_host);
  const bool token_ok =
      head.token_param == token || cookie_value(head.cookie, cookie_name) == token || head.token_header == token;
  return host_ok && origin_ok && token_ok;
}

}  // namespace quarn::host::dev
