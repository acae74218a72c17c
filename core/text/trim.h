// Trimming white space from both ends of a text by the Unicode White_Space
// property (tabs, line ends, no-break and ideographic spaces, ...), for the
// output of outside programs and for what the user types.
#pragma once

#include <string_view>

namespace quarn::text {

// `utf8` without leading and trailing Unicode white space; a view into it.
std::string_view trim(std::string_view utf8);

}  // namespace quarn::text
