// The command table: every name the page can call, what runs it, and where.
// One static table serves every host; hosts only move requests and replies.
#pragma once

#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/commands/reply.h"

namespace quarn {

enum class RunsOn {
  main,    // to completion on the host's UI thread, inside the request handler
  worker,  // on a thread of the blocking worker pool; the reply goes back to the UI loop
};

struct Command {
  std::string_view name;
  std::string_view description;
  RunsOn runs_on;
  // Decodes the arguments and runs the body. May throw only by mistake: the
  // dispatcher turns an escaped exception into the task-failure text.
  Reply (*run)(const nlohmann::json& args);
};

// The eighteen commands, in the order the page's documentation lists them.
std::span<const Command> command_table();

// Exact, case-sensitive match on the whole name; nullptr when none.
const Command* find_command(std::span<const Command> table, std::string_view name);

}  // namespace quarn
