// Case mapping through ICU's root locale.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/text/unicode_case.h"

namespace quarn::text {
namespace {

// ICU's fromUTF8 turns invalid bytes into U+FFFD, and the length is narrowed to int32_t, the type
// ICU uses for string lengths.
icu::UnicodeString from_utf8(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

}  // namespace

// toUTF8String appends, so `out` is cleared first, because it may still hold an earlier name from
// lower_into's caller.
void lower_unicode(std::string_view utf8, std::string& out) {
  icu::UnicodeString u = from_utf8(utf8);
  u.toLower(icu::Locale::getRoot());
  out.clear();
  u.toUTF8String(out);
}

std::string fold_unicode(std::string_view utf8) {
  icu::UnicodeString u = from_utf8(utf8);
  u.foldCase();
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace quarn::text
