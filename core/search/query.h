// What the user typed into the palette, made ready for the walk: the needle
// (lower-cased, trimmed), the optional "ext:" clause, and the four-tier score
// of a name against the needle.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quarn::search {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

struct Query {
  std::string needle;       // lower-cased and trimmed; empty matches every name
  bool ext_clause = false;  // an "ext:" clause was given: only files with these extensions are hits
  TextSet extensions;       // lower-cased, no "." removed; empty with a clause means nothing matches
};

// Lower-cases the whole text and splits off the first "ext:" clause: the
// extensions run to the first space (U+0020), are split at "," and trimmed;
// the needle is the text before the clause and the text after that space.
Query prepare_query(std::string_view query);

// The score of a lower-cased name, or nothing when it does not match:
// 1000 for the needle itself, 800 - L when it begins with it, 600 - L - P
// when it holds it at byte offset P, 300 - L - G when the needle's characters
// appear in order with G name characters passed over; L is the name's length
// in bytes. An empty needle scores 0 for every name.
std::optional<std::int32_t> score_name(std::string_view name, std::string_view needle);

}  // namespace quarn::search
