#include "core/commands/reply.h"

namespace quarn {

std::string envelope(const Reply& reply) {
  if (reply.ok) return std::string(kValueEnvelopeHead).append(reply.text).append(kValueEnvelopeTail);
  return "{\"err\":" + json_quote(reply.text) + "}";
}

}  // namespace quarn
