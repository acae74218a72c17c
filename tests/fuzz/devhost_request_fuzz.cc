// The dev host's door on any request a client could send: the input is cut
// at each newline into the Host, Origin, query text, Cookie and token
// header; the query is read as the HTTP library reads it for the host (its
// "token" and "path" parameters), and the door's answer must agree with a
// plain reading of the rule: the run's token in one of its three places,
// this host, no other origin.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/host/dev/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (std::size_t at = 0; parts.size() < 5;) {
    const std::size_t cut = text.find('\n', at);
    parts.emplace_back(text.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
    if (cut == std::string_view::npos) break;
    at = cut + 1;
  }
  parts.resize(5);
  httplib::Params params;
  httplib::detail::parse_query_text(parts[2], params);
  auto param = [&](const char* name) {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
  };
  (void)param("path").size();

  constexpr std::string_view kOwnHost = "127.0.0.1:8080";
  constexpr std::string_view kToken = "0123456789abcdef";
  quarn::host::dev::RequestHead head{parts[0], std::nullopt, param("token"), parts[3], parts[4]};
  if (!parts[1].empty()) head.origin = parts[1];
  const bool in = quarn::host::dev::admitted(head, kOwnHost, kToken, "quarn_token");

  const std::string cookie = quarn::host::dev::cookie_value(head.cookie, "quarn_token");
  const bool token = head.token_param == kToken || cookie == kToken || head.token_header == kToken;
  const bool expected = head.host == kOwnHost && (!head.origin || *head.origin == "http://127.0.0.1:8080") && token;
  if (in != expected) __builtin_trap();
  // A cookie's value never runs into the next cookie.
  if (cookie.find(';') != std::string::npos) __builtin_trap();
  return 0;
}
