// Decimal numbers as outside programs print them (git's counts and commit
// times, a remote stat's sizes and times): the whole text is the number,
// with no space around it, and one leading "+" is allowed.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace quarn::text {

// An unsigned decimal integer that fits `Unsigned`; a sign other than one
// leading "+", any other character, an empty text or a value too large for
// the type fails.
template <class Unsigned>
std::optional<Unsigned> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  Unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal floating-point number: an optional sign, digits with an
// optional fraction and exponent.
std::optional<double> parse_float(std::string_view text);

}  // namespace quarn::text
