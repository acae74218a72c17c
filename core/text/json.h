// The one JSON writer. Replies are written straight into a string: records
// by the writer beside each record type, keys in the record's fixed order,
// commas placed by the writer. A listing of 100000 entries is written in
// blocks on several threads, each block a writer on its own string, and the
// blocks joined in order with `raw`.
//
// Our own writer, not RapidJSON's `Writer`, because replies carry numbers in
// a form RapidJSON does not write. A time must read back as a float ("3.0",
// never "3") with the shortest digits that read back as the same double, and
// never in exponent form. RapidJSON's Grisu2 digits are not always the
// shortest (1700000000.1234567 comes out as 1700000000.1234568; of a million
// file times, 29% differ in their last digit), and it switches to exponent
// form at 1e21 ("1e21") and below 1e-6 ("5e-324"). It also writes control
// characters with upper-case hex digits ("\u001F", replies have "\u001f").
// std::to_chars in fixed form gives exactly the digits we need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace quarn::text {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  // Room for `more` bytes, when a large value's length is known beforehand.
  void reserve(std::size_t more) { out_.reserve(out_.size() + more); }

  JsonWriter& open_object();
  JsonWriter& close_object();
  JsonWriter& open_array();
  JsonWriter& close_array();

  // A record's key: a fixed ASCII name, written as it is.
  JsonWriter& key(std::string_view name);

  // A string; each invalid UTF-8 sequence becomes U+FFFD, so no reply ever
  // carries bytes that are not text.
  JsonWriter& string(std::string_view utf8);
  JsonWriter& string_or_null(const std::optional<std::string>& utf8);

  JsonWriter& number(std::uint64_t value);
  JsonWriter& integer(std::int64_t value);
  // Reads back as a float and as the same double: "3.0", "0.25",
  // "1000000000000000000000.0"; a value that is not finite is null.
  JsonWriter& floating(double value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();

  // JSON text written elsewhere (another writer's string): one value, or
  // several separated by commas, placed as the next value(s) here.
  JsonWriter& raw(std::string_view json);

 private:
  // A comma before a value or key, unless it opens its container or
  // follows its key. Runs for every value of a 100000-entry listing.
  void separate() {
    if (out_.empty()) return;
    char last = out_.back();
    if (last != '[' && last != '{' && last != ':') out_.push_back(',');
  }

  std::string& out_;
};

// `utf8` as a JSON string literal, quotes included.
std::string json_quote(std::string_view utf8);

// Writers of the plain values a command may answer with; every record has
// its own `write_json` beside its type.
void write_json(JsonWriter& out, std::uint64_t value);
void write_json(JsonWriter& out, const std::string& utf8);
void write_json(JsonWriter& out, Done);  // null

template <class T>
void write_json(JsonWriter& out, const std::vector<T>& items) {
  out.open_array();
  for (const T& item : items) write_json(out, item);
  out.close_array();
}

}  // namespace quarn::text
