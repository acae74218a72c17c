#include "core/fs/entry.h"

#include <charconv>

#include "core/text/text.h"

namespace quarn::fs {

double record_time(const platform::Timestamp& t) {
  if (t.seconds < 0) return 0;
  return static_cast<double>(t.seconds) + static_cast<double>(t.nanoseconds / 100) / 1e7;
}

std::string extension_of(std::string_view name) {
  if (name == "..") return {};
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return text::lower(text::lossy_utf8(name.substr(dot + 1)));
}

void append_json_float(std::string& out, double value) {
  // Shortest round-trip digits, never in exponent form.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string_view digits(buf, static_cast<size_t>(end - buf));
  out.append(digits);
  if (digits.find('.') == std::string_view::npos) out.append(".0");
}

namespace {

void append_uint(std::string& out, std::uint64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void append_string(std::string& out, std::string_view utf8) {
  out.push_back('"');
  text::append_json_escaped(out, utf8);
  out.push_back('"');
}

// Everything after `path`, which both forms share.
void append_fields(std::string& out, const Entry& e) {
  out.append(e.is_dir ? ",\"is_dir\":true,\"size\":" : ",\"is_dir\":false,\"size\":");
  append_uint(out, e.size);
  out.append(",\"modified\":");
  append_json_float(out, e.modified);
  out.append(",\"created\":");
  append_json_float(out, e.created);
  out.append(",\"ext\":");
  append_string(out, e.ext);
  out.append(e.hidden ? ",\"hidden\":true,\"project\":" : ",\"hidden\":false,\"project\":");
  if (e.project) {
    append_string(out, *e.project);
  } else {
    out.append("null");
  }
  out.push_back('}');
}

}  // namespace

void append_json(std::string& out, const Entry& e) {
  out.append("{\"name\":");
  append_string(out, e.name);
  out.append(",\"path\":");
  append_string(out, e.path);
  append_fields(out, e);
}

void append_json(std::string& out, const Entry& e, std::string_view escaped_folder) {
  thread_local std::string name;
  name.clear();
  text::append_json_escaped(name, e.name);
  out.append("{\"name\":\"");
  out.append(name);
  out.append("\",\"path\":\"");
  out.append(escaped_folder);
  out.append(name);
  out.push_back('"');
  append_fields(out, e);
}

}  // namespace quarn::fs
