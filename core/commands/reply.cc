#include "core/commands/reply.h"

namespace quarn {

std::string envelope(const Reply& reply) {
  if (reply.ok) return "{\"ok\":" + reply.text + "}";
  return "{\"err\":" + json_quote(reply.text) + "}";
}

}  // namespace quarn
