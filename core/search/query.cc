// Query preparation and scoring; texts here are valid UTF-8, and lengths and
// offsets are counted in bytes, skipped characters in characters.
#include "core/search/query.h"

#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::search {
namespace {

constexpr std::string_view kClause = "ext:";

// Bytes of the character that starts at `i`.
std::size_t char_length(std::string_view s, std::size_t i) { return text::sequence_at(s, i).length; }

}  // namespace

Query prepare_query(std::string_view raw) {
  Query query;
  // Lowered first, so "EXT:" is found as a clause too.
  const std::string lowered = text::lower(text::lossy_utf8(raw));
  const std::string_view all = lowered;
  const std::size_t at = all.find(kClause);
  if (at == std::string_view::npos) {
    query.needle = text::trim(all);
    return query;
  }
  query.ext_clause = true;
  std::string_view rest = all.substr(at + kClause.size());
  // Without a space the list runs to the end and the remainder is empty.
  const std::size_t space = rest.find(' ');
  std::string_view list = rest.substr(0, space);
  std::string_view remainder = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  // "foo ext:RS,,toml bar" yields extensions {"rs","toml"} (the empty piece is skipped) and needle
  // "foo bar"; "ext: rs" yields an empty list and needle "rs".
  while (true) {
    const std::size_t comma = list.find(',');
    std::string_view piece = text::trim(list.substr(0, comma));
    if (!piece.empty()) query.extensions.emplace(piece);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  std::string joined(text::trim(all.substr(0, at)));
  // A single space joins the two halves, and the trim below removes it when either half is empty.
  joined += ' ';
  joined += text::trim(remainder);
  query.needle = text::trim(joined);
  return query;
}

std::optional<std::int32_t> score_name(std::string_view name, std::string_view needle) {
  if (needle.empty()) return 0;
  const auto length = static_cast<std::int32_t>(name.size());
  if (name == needle) return 1000;
  // Needle "ma" in "main.rs" (7 bytes) scores 800 - 7 = 793.
  if (name.starts_with(needle)) return 800 - length;
  if (const std::size_t at = name.find(needle); at != std::string_view::npos) {
    // "lib" in "mylib.rs" (8 bytes, found at offset 2) scores 600 - 8 - 2 = 590.
    return 600 - length - static_cast<std::int32_t>(at);
  }
  // The needle's characters in order, counting the name characters passed over.
  std::int32_t passed = 0;
  std::size_t i = 0;
  // Each needle character is matched to the earliest equal whole UTF-8 character after the last
  // match; "mr" in "main.rs" passes over a, i, n and ".", scoring 300 - 7 - 4 = 289.
  for (std::size_t k = 0; k < needle.size();) {
    const std::string_view sought = needle.substr(k, char_length(needle, k));
    k += sought.size();
    for (;;) {
      // The name ran out before every needle character was matched: no match.
      if (i >= name.size()) return std::nullopt;
      const std::string_view c = name.substr(i, char_length(name, i));
      i += c.size();
      if (c == sought) break;
      ++passed;
    }
  }
  return 300 - length - passed;
}

}  // namespace quarn::search
