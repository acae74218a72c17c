/*
 * Decides when a failure text is a bare system description that needs a subject in front, and
 * wraps replies in the bridge's JSON envelope.
 */
#include "core/commands/reply.h"

namespace quarn {

namespace {

// The system's description as the platform layer writes it: the text, then
// " (os error N)".
bool is_bare_system_text(std::string_view text) {
  constexpr std::string_view kMark = " (os error ";
  // The text must end in ")" and hold no ": ", so "open x: File exists (os error 17)" is left as
  // it is.
  if (text.empty() || text.back() != ')' || text.find(": ") != std::string_view::npos) return false;
  const size_t at = text.rfind(kMark);
  if (at == std::string_view::npos || at == 0) return false;
  // The code lies between the mark and the closing ")": "File exists (os error 17)" gives "17"; a
  // leading "-" is allowed.
  std::string_view code = text.substr(at + kMark.size(), text.size() - 1 - at - kMark.size());
  if (!code.empty() && code.front() == '-') code.remove_prefix(1);
  if (code.empty()) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string with_subject(std::string_view doing, const std::string& failure) {
  if (!is_bare_system_text(failure)) return failure;
  std::string out(doing);
  return out.append(": ").append(failure);
}

std::string envelope(const Reply& reply) {
  // An ok text is already JSON and goes in unquoted; only an error sentence is quoted.
  if (reply.ok) return std::string(kValueEnvelopeHead).append(reply.text).append(kValueEnvelopeTail);
  return "{\"err\":" + json_quote(reply.text) + "}";
}

}  // namespace quarn
