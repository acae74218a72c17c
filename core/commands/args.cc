/*
 * Each ArgReader read looks its key up through find, checks the JSON type and copies the value
 * out. The first failure is kept in error_ as one sentence. refuse_deep_args is a separate check
 * that runs before any decoding. describe_json_value names the offending value in every reason.
 */
#include "core/commands/args.h"

#include <charconv>
#include <utility>
#include <vector>

namespace quarn {

using nlohmann::json;

namespace {

std::string format_float(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // If to_chars fails, the text is empty. For example, 2.0 prints as "2" and gains ".0", while
  // "1e+300", "inf" and "nan" already hold a letter from the check below.
  std::string text(buf, ec == std::errc() ? end : buf);
  // A float that prints like an integer still has to read as a float.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string invalid_type(const json& value, const char* expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + expected;
}

// Every string a command takes ends up as a path, a name or a program's
// argument, where the system reads only up to a U+0000: "dir\u0000/sub"
// would reach "dir". So no string may hold one, refused before anything runs.
bool holds_nul(const json& value) { return value.get_ref<const std::string&>().find('\0') != std::string::npos; }

std::string holding_nul(const json& value) {
  return "invalid value: " + describe_json_value(value) + ", expected a string without U+0000";
}

std::string invalid_args(std::string_view key, std::string_view command, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

// Whether arrays and objects in `value` nest deeper than `limit` levels.
bool nests_deeper(const json& value, std::size_t limit) {
  // Each entry pairs a node with its level, the root being level 1. The explicit stack keeps deep
  // input off the call stack.
  std::vector<std::pair<const json*, std::size_t>> todo{{&value, 1}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    if (!node->is_structured()) continue;
    // Only arrays and objects count. With limit 2, {"a":[[1]]} puts the inner array at level 3 and
    // returns true, but a scalar at any depth never does.
    if (depth > limit) return true;
    for (const json& child : *node) todo.emplace_back(&child, depth + 1);
  }
  return false;
}

}  // namespace

std::optional<std::string> refuse_deep_args(std::string_view command, const json& args) {
  const std::string reason = "nesting deeper than " + std::to_string(kMostArgsNesting) + " levels";
  if (!args.is_object()) {
    if (nests_deeper(args, kMostArgsNesting)) return invalid_args("args", command, reason);
    return std::nullopt;
  }
  for (auto it = args.begin(); it != args.end(); ++it) {
    // Each value sits one level below the argument object, so it may itself nest only
    // kMostArgsNesting - 1 levels. The key reported is the first one found in iteration order.
    if (nests_deeper(it.value(), kMostArgsNesting - 1)) return invalid_args(it.key(), command, reason);
  }
  return std::nullopt;
}

std::string describe_json_value(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + format_float(value.get<double>()) + "`";
    // dump() quotes and escapes the string, giving for example `string "yes"`.
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

ArgReader::ArgReader(std::string_view command, const json& args) : command_(command), args_(args) {}

const json* ArgReader::find(const char* key) {
  // Once a read has failed, every later read stops here, so the first error is the one reported.
  if (error_) return nullptr;
  if (args_.is_object()) {
    auto it = args_.find(key);
    if (it != args_.end()) return &*it;
  }
  // This is also reached when args is not an object, since every key then counts as missing.
  error_ = "command " + std::string(command_) + " missing required key " + key;
  return nullptr;
}

bool ArgReader::invalid(const char* key, const std::string& reason) {
  error_ = invalid_args(key, command_, reason);
  return false;
}

bool ArgReader::string(const char* key, std::string& out) {
  const json* v = find(key);
  if (!v) return false;
  if (!v->is_string()) return invalid(key, invalid_type(*v, "a string"));
  if (holds_nul(*v)) return invalid(key, holding_nul(*v));
  out = v->get<std::string>();
  return true;
}

bool ArgReader::optional_string(const char* key, std::string& out) {
  // An absent key, or args that are not an object, succeeds unless an earlier read failed. A
  // present key must pass every string check.
  if (error_ || !args_.is_object() || !args_.contains(key)) return !error_;
  return string(key, out);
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
  // An unsigned integer is taken as it is, and a signed one only when it is not negative. A float
  // such as 1.0 is refused by its type.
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
  // Items are collected locally, so a failure partway leaves out unchanged. For example, ["a", 3]
  // fails with "invalid type: integer `3`, expected a string".
  std::vector<std::string> items;
  items.reserve(v->size());
  for (const json& item : *v) {
    if (!item.is_string()) return invalid(key, invalid_type(item, "a string"));
    if (holds_nul(item)) return invalid(key, holding_nul(item));
    items.push_back(item.get<std::string>());
  }
  out = std::move(items);
  return true;
}

}  // namespace quarn
