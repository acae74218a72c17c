// Decodes a command's arguments key by key, in the table's order. The first
// missing key or value of the wrong type stops the decoding and becomes the
// command's one error; later reads are no-ops that return false, so a decoder
// reads as a plain chain of `&&`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/reply.h"

namespace quarn {

class ArgReader {
 public:
  ArgReader(std::string_view command, const nlohmann::json& args);

  bool string(const char* key, std::string& out);
  bool boolean(const char* key, bool& out);
  bool count(const char* key, std::uint64_t& out);  // a non-negative integer
  bool strings(const char* key, std::vector<std::string>& out);
  // A string that may be left out: absent leaves `out` as it is.
  bool optional_string(const char* key, std::string& out);

  // The error of the first failed read, as the command's reply.
  Reply failure() const { return Reply::error(error_.value_or("")); }
  bool failed() const { return error_.has_value(); }

 private:
  const nlohmann::json* find(const char* key);
  bool invalid(const char* key, const std::string& reason);

  std::string_view command_;
  const nlohmann::json& args_;
  std::optional<std::string> error_;
};

// How deep a request's arguments may nest, the argument object itself being
// the first level. Ours need three at most; a tree a thousand levels deep
// only exists to exhaust a stack.
inline constexpr std::size_t kMostArgsNesting = 64;

// The "invalid args" refusal of arguments nested deeper than that, naming
// the first key that does (or "args" when they are no object), or nothing.
// It walks the tree with a stack of its own, never by recursion.
std::optional<std::string> refuse_deep_args(std::string_view command, const nlohmann::json& args);

// How a JSON value is named in a reason, e.g. `string "yes"` or `integer `-1``.
std::string describe_json_value(const nlohmann::json& value);

}  // namespace quarn
