#include "core/text/json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/text/text.h"

namespace quarn::text {
namespace {

// True when none of the eight bytes at `p` is a control character, a
// quote, a backslash or a byte of a multi-byte sequence.
bool all_plain_ascii(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  auto has_zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHighs;
  return !((w & kHighs) | below_space | has_zero_byte(w ^ (kOnes * '"')) | has_zero_byte(w ^ (kOnes * '\\')));
}

// Appends the body of a JSON string literal: quotes, backslashes and control
// characters escaped, invalid UTF-8 replaced. Runs of bytes that need
// nothing are copied whole.
void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
  }();
  size_t run = 0;  // start of the pending span that needs no escaping
  size_t i = 0;
  while (i < s.size()) {
    // Paths are long runs of plain ASCII: pass them eight bytes at a time.
    while (i + 8 <= s.size() && all_plain_ascii(s.data() + i)) i += 8;
    if (i == s.size()) break;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (kPlain[c]) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      Sequence seq = multibyte_sequence_at(s, i);
      if (!seq.valid) {
        out.append(s.data() + run, i - run);
        out.append(kReplacementCharacter);
        run = i + seq.length;
      }
      i += seq.length;
      continue;
    }
    out.append(s.data() + run, i - run);
    run = ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
  }
  out.append(s.data() + run, s.size() - run);
}

template <class Integer>
void append_integer(std::string& out, Integer value) {
  char buf[24];  // the longest, -9223372036854775808, takes 20
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

}  // namespace

JsonWriter& JsonWriter::string(std::string_view utf8) {
  separate();
  out_.push_back('"');
  append_escaped(out_, utf8);
  out_.push_back('"');
  return *this;
}

JsonWriter& JsonWriter::string_or_null(const std::optional<std::string>& utf8) { return utf8 ? string(*utf8) : null(); }

JsonWriter& JsonWriter::number(std::uint64_t value) {
  separate();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t value) {
  separate();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::floating(double value) {
  if (!std::isfinite(value)) return null();
  separate();
  // Shortest round-trip digits in fixed form: the longest, 5e-324, takes 326
  // characters, the largest double 311.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string_view digits(buf, static_cast<size_t>(end - buf));
  out_.append(digits);
  if (digits.find('.') == std::string_view::npos) out_.append(".0");
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_.append(value ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_.append("null");
  return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
  separate();
  out_.append(json);
  return *this;
}

std::string json_quote(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  JsonWriter(out).string(utf8);
  return out;
}

void write_json(JsonWriter& out, std::uint64_t value) { out.number(value); }

void write_json(JsonWriter& out, const std::string& utf8) { out.string(utf8); }

void write_json(JsonWriter& out, Done) { out.null(); }

}  // namespace quarn::text
