#include "core/text/base64.h"

namespace quarn::text {
namespace {

int value_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> base64_decoded(std::string_view text, std::string_view ignored) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  unsigned bits = 0;
  int held = 0;           // bits in `bits` not yet written out
  std::size_t count = 0;  // alphabet and padding characters seen
  int padding = 0;
  for (char c : text) {
    if (ignored.find(c) != std::string_view::npos) continue;
    ++count;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = value_of(c);
    if (value < 0 || padding > 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xff);
    }
  }
  // Whole groups of four, with exactly the padding the last group needs and
  // nothing set in its unused low bits.
  if (count % 4 != 0 || padding > 2 || padding != (held == 0 ? 0 : held == 4 ? 2 : held == 2 ? 1 : -1)) {
    return std::nullopt;
  }
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return bytes;
}

}  // namespace quarn::text
