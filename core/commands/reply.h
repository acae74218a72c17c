// What every command answers: the JSON text of its value, or one error
// sentence that the page shows unchanged. Errors travel as values; nothing
// throws across the bridge. Features return typed results; this is where
// they become replies.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/base/result.h"
#include "core/text/json.h"

namespace quarn {

struct Reply {
  bool ok = false;
  std::string text;  // JSON text when ok, otherwise the error sentence

  static Reply value(std::string json) { return {true, std::move(json)}; }
  static Reply error(std::string message) { return {false, std::move(message)}; }
};

// A command's value as its reply, written by the JSON writer beside its type.
template <class T>
Reply to_reply(const T& value) {
  std::string json;
  text::JsonWriter out(json);
  write_json(out, value);
  return Reply::value(std::move(json));
}

// A result as its reply: the value, or the failure's sentence.
template <class T>
Reply to_reply(const Expected<T>& result) {
  if (!result) return Reply::error(result.error().message);
  return to_reply(*result);
}

// A failure whose text is the system's bare description ("File exists (os
// error 17)") says nothing of what failed; the command's edge puts what it
// was doing in front ("Can't create the folder \"x\": File exists (os error
// 17)"). Only that bare form is led: a text that already names its object
// (it holds ": ") or is a sentence of the feature's own stays as it is.
std::string with_subject(std::string_view doing, const std::string& failure);

// A result as its reply, its bare failure text led by what the command was doing.
template <class T>
Reply to_reply(const Expected<T>& result, std::string_view doing) {
  if (!result) return Reply::error(with_subject(doing, result.error().message));
  return to_reply(*result);
}

// The answer the bridge sends the page: {"ok": value} or {"err": text}.
std::string envelope(const Reply& reply);

// The hosts quote their texts with the one JSON writer's quoting.
using text::json_quote;

// A value's envelope is its JSON text between these two, so a host can send
// a big value on without copying it into one string.
inline constexpr std::string_view kValueEnvelopeHead = "{\"ok\":";
inline constexpr std::string_view kValueEnvelopeTail = "}";

}  // namespace quarn
