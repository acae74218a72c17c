// What every command answers: the JSON text of its value, or one error
// sentence that the page shows unchanged. Errors travel as values; nothing
// throws across the bridge.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quarn {

struct Reply {
  bool ok = false;
  std::string text;  // JSON text when ok, otherwise the error sentence

  static Reply value(std::string json) { return {true, std::move(json)}; }
  static Reply error(std::string message) { return {false, std::move(message)}; }
};

// The answer the bridge sends the page: {"ok": value} or {"err": text}.
std::string envelope(const Reply& reply);

// A value's envelope is its JSON text between these two, so a host can send
// a big value on without copying it into one string.
inline constexpr std::string_view kValueEnvelopeHead = "{\"ok\":";
inline constexpr std::string_view kValueEnvelopeTail = "}";

// `text` as a JSON string literal, quotes included.
std::string json_quote(std::string_view text);

}  // namespace quarn
