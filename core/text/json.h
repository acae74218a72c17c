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
#include <cstring>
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

  // The structure is written inline: a listing of 100000 entries writes
  // over a million keys and brackets.
  JsonWriter& open_object() { return opening('{'); }
  JsonWriter& close_object() { return closing('}'); }
  JsonWriter& open_array() { return opening('['); }
  JsonWriter& close_array() { return closing(']'); }

  // A record's key: a string literal of plain ASCII, written as it is. The
  // comma, the quoted name and the colon go in one append.
  template <std::size_t N>
  JsonWriter& key(const char (&name)[N]) {
    char text[N + 3];
    std::size_t n = 0;
    if (needs_comma()) text[n++] = ',';
    text[n++] = '"';
    std::memcpy(text + n, name, N - 1);
    n += N - 1;
    text[n++] = '"';
    text[n++] = ':';
    out_.append(text, n);
    return *this;
  }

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
  // follows its key.
  bool needs_comma() const {
    if (out_.empty()) return false;
    char last = out_.back();
    return last != '[' && last != '{' && last != ':';
  }
  void separate() {
    if (needs_comma()) out_.push_back(',');
  }
  JsonWriter& opening(char bracket) {
    separate();
    out_.push_back(bracket);
    return *this;
  }
  JsonWriter& closing(char bracket) {
    out_.push_back(bracket);
    return *this;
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
