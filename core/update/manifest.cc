#include "core/update/manifest.h"

#include <nlohmann/json.hpp>

namespace quarn::update {
namespace {

using Json = nlohmann::ordered_json;

// Whether arrays and objects in `text` nest deeper than `limit` levels,
// counted on the text itself before any document is built: nothing that
// reads the document afterwards (building it, writing it, freeing it) may
// recurse once per level of what a server sent.
bool nests_deeper(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// The manifest's text parsed, refusing what is not JSON or nests too deep.
Expected<Json> parse_checked(std::string_view text) {
  if (nests_deeper(text, kMostManifestNesting)) {
    return Error{"the release manifest nests deeper than " + std::to_string(kMostManifestNesting) + " levels"};
  }
  // The parser takes a NUL byte for the end of the text, so whatever follows
  // one would pass unread and then travel on with the document's own text.
  // No JSON text holds a raw NUL.
  if (text.find('\0') != std::string_view::npos) return Error{"the release manifest is not valid JSON"};
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Error{"the release manifest is not valid JSON"};
  return doc;
}

// The document's own text for the page, without the byte order mark and
// the white space around it that the parser skipped.
std::string own_text(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
}

bool digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A text value at `key`: missing and null read as nothing.
Expected<std::optional<std::string>> optional_text(const Json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return Error{std::string("invalid type for `") + key + "`: expected a string"};
  return std::optional<std::string>{it->get<std::string>()};
}

Expected<Download> download_from(const Json& entry, const std::string& where) {
  if (!entry.is_object()) return Error{"invalid type for " + where + ": expected an object"};
  auto url = optional_text(entry, "url");
  if (!url) return url.error();
  auto signature = optional_text(entry, "signature");
  if (!signature) return signature.error();
  if (!*url) return Error{"the release manifest's " + where + " has no `url`"};
  if (!*signature) return Error{"the release manifest's " + where + " has no `signature`"};
  return Download{**url, **signature};
}

Expected<Download> download_in(const Json& doc, std::string_view target) {
  auto platforms = doc.find("platforms");
  if (platforms == doc.end()) return download_from(doc, "top level");
  if (!platforms->is_object()) return Error{"invalid type for `platforms`: expected an object"};
  const std::string exact(target);
  if (auto it = platforms->find(exact); it != platforms->end()) return download_from(*it, "entry " + exact);
  // An installer kind after the target, in the manifest's order.
  for (const auto& [key, entry] : platforms->items()) {
    if (key.size() > exact.size() + 1 && key.compare(0, exact.size(), exact) == 0 && key[exact.size()] == '-') {
      return download_from(entry, "entry " + key);
    }
  }
  return Error{"the release manifest has no download for this system (" + exact + ")"};
}

}  // namespace

std::optional<std::string> rfc3339_problem(std::string_view s) {
  int year, month, day, hour, minute, second;
  if (!digits(s, 0, 4, year) || s.size() < 5 || s[4] != '-' || !digits(s, 5, 2, month) || s.size() < 8 || s[7] != '-' ||
      !digits(s, 8, 2, day)) {
    return "expected a date YYYY-MM-DD at the start of \"" + std::string(s) + "\"";
  }
  if (month < 1 || month > 12) return "month " + std::to_string(month) + " is out of range";
  if (day < 1 || day > days_in_month(year, month)) return "day " + std::to_string(day) + " is out of range";
  if (s.size() < 11 || (s[10] != 'T' && s[10] != 't')) return "expected \"T\" and a time after the date";
  if (!digits(s, 11, 2, hour) || s.size() < 14 || s[13] != ':' || !digits(s, 14, 2, minute) || s.size() < 17 ||
      s[16] != ':' || !digits(s, 17, 2, second)) {
    return "expected a time HH:MM:SS after \"T\"";
  }
  if (hour > 23) return "hour " + std::to_string(hour) + " is out of range";
  if (minute > 59) return "minute " + std::to_string(minute) + " is out of range";
  if (second > 60) return "second " + std::to_string(second) + " is out of range";
  std::size_t at = 19;
  if (at < s.size() && s[at] == '.') {
    std::size_t start = ++at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    if (at == start) return "expected digits after the decimal point";
  }
  if (at == s.size()) return "expected a time zone offset (\"Z\" or \"+HH:MM\")";
  if (s[at] == 'Z' || s[at] == 'z') {
    ++at;
  } else if (s[at] == '+' || s[at] == '-') {
    int oh, om;
    if (!digits(s, at + 1, 2, oh) || s.size() < at + 4 || s[at + 3] != ':' || !digits(s, at + 4, 2, om)) {
      return "expected a time zone offset \"+HH:MM\"";
    }
    if (oh > 23 || om > 59) return "the time zone offset is out of range";
    at += 6;
  } else {
    return "expected a time zone offset (\"Z\" or \"+HH:MM\")";
  }
  if (at != s.size()) return "unexpected text after the time zone offset";
  return std::nullopt;
}

Expected<Release> read_manifest(std::string_view text) {
  if (text.size() > kMaxManifestBytes) return Error{"the release manifest is larger than 1 MiB"};
  auto parsed_doc = parse_checked(text);
  if (!parsed_doc) return parsed_doc.error();
  const Json& doc = *parsed_doc;
  if (!doc.is_object()) return Error{"the release manifest is not a JSON object"};

  Release release;
  auto version = optional_text(doc, "version");
  if (!version) return version.error();
  if (!*version) return Error{"the release manifest has no `version`"};
  release.version = **version;
  if (release.version.size() > kMostVersionChars) {
    return Error{"invalid value for `version`: longer than " + std::to_string(kMostVersionChars) + " characters"};
  }
  auto parsed = parse_version(release.version);
  if (!parsed) return Error{"invalid value for `version`: " + parsed.error().message};
  release.parsed = std::move(*parsed);

  auto notes = optional_text(doc, "notes");
  if (!notes) return notes.error();
  release.notes = std::move(*notes);
  auto pub_date = optional_text(doc, "pub_date");
  if (!pub_date) return pub_date.error();
  if (*pub_date) {
    if (auto problem = rfc3339_problem(**pub_date)) return Error{"invalid value for `pub_date`: " + *problem};
  }
  release.pub_date = std::move(*pub_date);

  // Kept as the server wrote it: writing the document anew would recurse
  // through it and lose nothing the page needs.
  release.raw_json = own_text(text);
  return release;
}

Expected<Download> download_for(const Release& release, std::string_view target) {
  auto doc = parse_checked(release.raw_json);
  if (!doc) return doc.error();
  return download_in(*doc, target);
}

}  // namespace quarn::update
