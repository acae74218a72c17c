#include "core/commands/args.h"

#include <charconv>

namespace quarn {

using nlohmann::json;

namespace {

std::string format_float(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc() ? end : buf);
  // A float that prints like an integer still has to read as a float.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string invalid_type(const json& value, const char* expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + expected;
}

}  // namespace

std::string describe_json_value(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + format_float(value.get<double>()) + "`";
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

ArgReader::ArgReader(std::string_view command, const json& args) : command_(command), args_(args) {}

const json* ArgReader::find(const char* key) {
  if (error_) return nullptr;
  if (args_.is_object()) {
    auto it = args_.find(key);
    if (it != args_.end()) return &*it;
  }
  error_ = "command " + std::string(command_) + " missing required key " + key;
  return nullptr;
}

bool ArgReader::invalid(const char* key, const std::string& reason) {
  error_ = "invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " + reason;
  return false;
}

bool ArgReader::string(const char* key, std::string& out) {
  const json* v = find(key);
  if (!v) return false;
  if (!v->is_string()) return invalid(key, invalid_type(*v, "a string"));
  out = v->get<std::string>();
  return true;
}

bool ArgReader::boolean(const char* key, bool& out) {
  const json* v = find(key);
  if (!v) return false;
  if (!v->is_boolean()) return invalid(key, invalid_type(*v, "a boolean"));
  out = v->get<bool>();
  return true;
}

bool ArgReader::count(const char* key, std::uint64_t& out) {
  const json* v = find(key);
  if (!v) return false;
  if (v->is_number_unsigned()) {
    out = v->get<std::uint64_t>();
    return true;
  }
  if (v->is_number_integer()) {
    if (v->get<std::int64_t>() >= 0) {
      out = static_cast<std::uint64_t>(v->get<std::int64_t>());
      return true;
    }
    return invalid(key, "invalid value: " + describe_json_value(*v) + ", expected a non-negative integer");
  }
  return invalid(key, invalid_type(*v, "a non-negative integer"));
}

bool ArgReader::strings(const char* key, std::vector<std::string>& out) {
  const json* v = find(key);
  if (!v) return false;
  if (!v->is_array()) return invalid(key, invalid_type(*v, "a sequence of strings"));
  std::vector<std::string> items;
  items.reserve(v->size());
  for (const json& item : *v) {
    if (!item.is_string()) return invalid(key, invalid_type(item, "a string"));
    items.push_back(item.get<std::string>());
  }
  out = std::move(items);
  return true;
}

}  // namespace quarn
