/*
 * Parses version text into its three numbers, pre-release identifiers and build metadata, and
 * ranks two versions by semantic-version precedence. Parsing peels the text from the end: build
 * metadata after the first '+', then pre-release after the first '-' of what is left, then exactly
 * three dotted numbers. Build metadata is validated and kept but never compared.
 */
#include "core/update/version.h"

#include <algorithm>
#include <tuple>

#include "core/text/number.h"

namespace quarn::update {
namespace {

// Empty text is not digits, so an empty number is rejected here.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// This holds for empty text; callers reject empty identifiers separately.
bool identifier_chars(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Always gives at least one part: "" gives one empty part, and "a..b" gives an empty middle part.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    std::size_t dot = text.find('.', at);
    parts.push_back(text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
    if (dot == std::string_view::npos) return parts;
    at = dot + 1;
  }
}

Error bad(std::string_view text, std::string_view reason) {
  return Error{"\"" + std::string(text) + "\" is not a semantic version: " + std::string(reason)};
}

}  // namespace

Expected<Version> parse_version(std::string_view text) {
  std::string_view rest = text;
  Version v;
  // Cutting at '+' first keeps a '-' inside build metadata from starting a pre-release:
  // "1.0.0+x-y" has build "x-y" and no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = std::string(rest.substr(plus + 1));
    for (std::string_view id : split_dots(v.build)) {
      if (id.empty() || !identifier_chars(id))
        return bad(text, "the build metadata holds an empty or invalid identifier");
    }
    rest = rest.substr(0, plus);
  }
  // A later '-' stays inside the pre-release: "1.0.0-rc-1" has one identifier, "rc-1".
  if (auto minus = rest.find('-'); minus != std::string_view::npos) {
    for (std::string_view id : split_dots(rest.substr(minus + 1))) {
      if (id.empty() || !identifier_chars(id)) return bad(text, "the pre-release holds an empty or invalid identifier");
      // "0" alone is allowed; "01" is not, though "0a" is a word and may start with zero.
      if (all_digits(id) && id.size() > 1 && id[0] == '0') return bad(text, "leading zero in " + std::string(id));
      v.pre.emplace_back(id);
    }
    rest = rest.substr(0, minus);
  }
  auto numbers = split_dots(rest);
  if (numbers.size() != 3) return bad(text, "it needs three numbers MAJOR.MINOR.PATCH");
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string_view n = numbers[i];
    if (!all_digits(n)) return bad(text, "\"" + std::string(n) + "\" is not a number");
    if (n.size() > 1 && n[0] == '0') return bad(text, "leading zero in " + std::string(n));
    // all_digits already ruled out every other character, so a failed parse is reported as too
    // large.
    auto value = text::parse_unsigned<std::uint64_t>(n);
    if (!value) return bad(text, std::string(n) + " is too large");
    *fields[i] = *value;
  }
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  auto three = [](const Version& v) { return std::tie(v.major, v.minor, v.patch); };
  if (three(a) != three(b)) return three(a) < three(b) ? -1 : 1;
  // A release ranks above every pre-release of it.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
  if (a.pre.empty()) return 0;
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const std::string& x = a.pre[i];
    const std::string& y = b.pre[i];
    const bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // No leading zeros: the longer number is the larger one.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (xn != yn) {
      // A numeric identifier ranks below a word: "1" < "alpha".
      return xn ? -1 : 1;
    } else if (x != y) {
      // Words compare by byte value, so capitals rank below small letters.
      return x < y ? -1 : 1;
    }
  }
  // When one list is a prefix of the other, the longer ranks higher: "alpha" < "alpha.1".
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

}  // namespace quarn::update
