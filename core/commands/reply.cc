#include "core/commands/reply.h"

#include "core/text/text.h"

namespace quarn {

std::string json_quote(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  text::append_json_escaped(out, value);
  out.push_back('"');
  return out;
}

std::string envelope(const Reply& reply) {
  if (reply.ok) return std::string(kValueEnvelopeHead).append(reply.text).append(kValueEnvelopeTail);
  return "{\"err\":" + json_quote(reply.text) + "}";
}

}  // namespace quarn
