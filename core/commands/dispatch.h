// Dispatch of one request: select the command, decode, run it on the UI
// thread or a worker, answer exactly once. A host supplies how to get back
// onto its UI loop; the dispatcher never blocks that loop on a worker.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/commands/host_services.h"
#include "core/commands/reply.h"
#include "core/commands/table.h"

namespace quarn {

using Responder = std::function<void(Reply)>;
// Runs a closure on the host's UI loop (soon, in order, from any thread).
using PostToMain = std::function<void(std::function<void()>)>;

class Dispatcher {
 public:
  // `services` answer the page's service operations (host_services.h) and
  // must outlive the dispatcher.
  Dispatcher(std::span<const Command> table, PostToMain post_to_main,
             const HostServices& services = unavailable_services());

  // Must be called on the UI thread. Main commands answer before this
  // returns; worker commands answer later through `post_to_main`. The same
  // holds for service operations. Arguments nested deeper than
  // kMostArgsNesting are refused before anything runs.
  void dispatch(std::string_view name, nlohmann::json args, Responder respond) const;

  // The bridge's wire form: `{"cmd": name, "args": {...}}` in, the reply
  // out; a malformed request gets the refusal reply.
  void dispatch_text(std::string_view request_json, Responder respond) const;

  // The same with the envelope text of `envelope()` out.
  void dispatch_request(std::string_view request_json, std::function<void(std::string)> respond) const;

  const HostServices& services() const { return services_; }

 private:
  std::span<const Command> table_;
  PostToMain post_to_main_;
  const HostServices& services_;
};

}  // namespace quarn
