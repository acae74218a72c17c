#include "core/commands/dispatch.h"

#include <exception>
#include <memory>

#include "core/commands/worker_pool.h"

namespace quarn {

using nlohmann::json;

namespace {

// A body that ends by an exception has panicked; the page gets the pool's
// description of that end, with the message when there is one.
Reply run_guarded(const Command& command, const json& args, std::uint64_t task) {
  try {
    return command.run(args);
  } catch (const std::exception& e) {
    return Reply::error("task " + std::to_string(task) + " panicked with message " + e.what());
  } catch (...) {
    return Reply::error("task " + std::to_string(task) + " panicked");
  }
}

}  // namespace

Dispatcher::Dispatcher(std::span<const Command> table, PostToMain post_to_main)
    : table_(table), post_to_main_(std::move(post_to_main)) {}

void Dispatcher::dispatch(std::string_view name, const json& args, Responder respond) const {
  const Command* command = find_command(table_, name);
  if (!command) {
    respond(Reply::error("Command " + std::string(name) + " not found"));
    return;
  }
  const std::uint64_t task = next_task_id();
  if (command->runs_on == RunsOn::main) {
    respond(run_guarded(*command, args, task));
    return;
  }
  auto shared_respond = std::make_shared<Responder>(std::move(respond));
  run_on_worker([command, args, task, shared_respond, post = post_to_main_] {
    auto reply = std::make_shared<Reply>(run_guarded(*command, args, task));
    post([shared_respond, reply] { (*shared_respond)(std::move(*reply)); });
  });
}

void Dispatcher::dispatch_text(std::string_view request_json, Responder respond) const {
  json request = json::parse(request_json, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded() || !request.is_object() || !request.contains("cmd") ||
      !request["cmd"].is_string()) {
    respond(Reply::error("The page sent a malformed command request."));
    return;
  }
  static const json no_args = json::object();
  auto args_it = request.find("args");
  const json& args = args_it == request.end() ? no_args : *args_it;
  dispatch(request["cmd"].get<std::string>(), args, std::move(respond));
}

void Dispatcher::dispatch_request(std::string_view request_json,
                                  std::function<void(std::string)> respond) const {
  dispatch_text(request_json, [respond = std::move(respond)](Reply reply) { respond(envelope(reply)); });
}

}  // namespace quarn
