#include "core/commands/dispatch.h"

#include <exception>
#include <memory>

#include "core/commands/args.h"
#include "core/commands/worker_pool.h"

namespace quarn {

using nlohmann::json;

namespace {

// A body that ends by an exception has panicked; the page gets the pool's
// description of that end, with the message when there is one.
template <class Body>
Reply run_guarded(const Body& body, const json& args, std::uint64_t task) {
  try {
    return body(args);
  } catch (const std::exception& e) {
    return Reply::error("task " + std::to_string(task) + " panicked with message " + e.what());
  } catch (...) {
    return Reply::error("task " + std::to_string(task) + " panicked");
  }
}

// `body(args)` runs on the calling thread, or on a worker whose reply comes
// back through `post`.
// The arguments travel to the worker by pointer: copying a JSON tree copies
// it level by level on the stack of the copying thread.
template <class Body>
void run_body(RunsOn runs_on, Body body, json args, Responder respond, const PostToMain& post) {
  const std::uint64_t task = next_task_id();
  if (runs_on == RunsOn::main) {
    respond(run_guarded(body, args, task));
    return;
  }
  auto shared_args = std::make_shared<const json>(std::move(args));
  auto shared_respond = std::make_shared<Responder>(std::move(respond));
  run_on_worker([body, shared_args, task, shared_respond, post] {
    auto reply = std::make_shared<Reply>(run_guarded(body, *shared_args, task));
    post([shared_respond, reply] { (*shared_respond)(std::move(*reply)); });
  });
}

}  // namespace

Dispatcher::Dispatcher(std::span<const Command> table, PostToMain post_to_main, const HostServices& services)
    : table_(table), post_to_main_(std::move(post_to_main)), services_(services) {}

void Dispatcher::dispatch(std::string_view name, json args, Responder respond) const {
  if (const Command* command = find_command(table_, name)) {
    if (auto refusal = refuse_deep_args(name, args)) return respond(Reply::error(*refusal));
    run_body(command->runs_on, command->run, std::move(args), std::move(respond), post_to_main_);
  } else if (!is_service_name(name)) {
    respond(Reply::error("Command " + std::string(name) + " not found"));
  } else if (const ServiceOperation* operation = find_service_operation(name)) {
    if (auto refusal = refuse_deep_args(name, args)) return respond(Reply::error(*refusal));
    auto body = [operation, services = &services_](const json& a) { return operation->run(*services, a); };
    run_body(operation->runs_on, body, std::move(args), std::move(respond), post_to_main_);
  } else {
    // A service operation the page may not call: nothing of it runs.
    respond(Reply::error("Command " + std::string(name) + " not allowed by ACL"));
  }
}

void Dispatcher::dispatch_text(std::string_view request_json, Responder respond) const {
  json request = json::parse(request_json, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded() || !request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    respond(Reply::error("The page sent a malformed command request."));
    return;
  }
  auto args_it = request.find("args");
  json args = args_it == request.end() ? json::object() : std::move(*args_it);
  dispatch(request["cmd"].get<std::string>(), std::move(args), std::move(respond));
}

void Dispatcher::dispatch_request(std::string_view request_json, std::function<void(std::string)> respond) const {
  dispatch_text(request_json, [respond = std::move(respond)](Reply reply) { respond(envelope(reply)); });
}

}  // namespace quarn
