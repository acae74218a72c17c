#include "core/text/number.h"

#include <cmath>

namespace quarn::text {

std::optional<double> parse_float(std::string_view text) {
  // One sign only: "+" is taken off unless another sign follows it.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace quarn::text
