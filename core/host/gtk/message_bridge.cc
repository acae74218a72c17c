#include "core/host/gtk/message_bridge.h"

#include <memory>
#include <utility>

namespace quarn::host::gtk {
namespace {

constexpr std::string_view kTransport = R"JS((() => {
    const handlers = window.webkit && window.webkit.messageHandlers;
    const handler = handlers && handlers[@HANDLER@];
    if (!handler) return () => Promise.reject(unreachable);
    return (request) =>
      handler.postMessage(request).then(
        (text) => {
          const answer = JSON.parse(text);
          return has(answer, "fetch") ? fetchEnvelope(answer.fetch, { cache: "no-store" }) : answer;
        },
        () => Promise.reject(unreachable));
  })())JS";

// The answers' strings are made in a context of our own: the one a message
// arrives in belongs to WebKit, which may tear it down before a worker
// command answers.
JSCContext* answer_context() {
  static JSCContext* context = jsc_context_new();
  return context;
}

// One message's way back to the page, held until its command answers.
struct PendingMessage {
  WebKitScriptMessageReply* reply;
  std::uint64_t page;

  PendingMessage(WebKitScriptMessageReply* r, std::uint64_t p) : reply(webkit_script_message_reply_ref(r)), page(p) {}
  PendingMessage(const PendingMessage&) = delete;
  ~PendingMessage() { webkit_script_message_reply_unref(reply); }

  void answer(const std::string& text) {
    JSCValue* value = jsc_value_new_string(answer_context(), text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }
};

std::string shelve(Bridge& bridge, Reply reply) {
  gchar* uuid = g_uuid_string_random();
  std::string token(uuid);
  g_free(uuid);
  bridge.shelf.emplace(token, std::move(reply));
  return "{\"fetch\":" + json_quote(std::string(kShelfPath) + token) + "}";
}

void answer(Bridge& bridge, PendingMessage& pending, Reply reply) {
  if (reply.ok && reply.text.size() > kInlineReplyLimit) {
    if (pending.page != bridge.page) {
      // Its page is gone; nobody would ever fetch it.
      pending.answer(envelope(Reply::error("The page was loaded again before this reply arrived.")));
      return;
    }
    pending.answer(shelve(bridge, std::move(reply)));
    return;
  }
  pending.answer(envelope(reply));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& bridge = *static_cast<Bridge*>(data);
  auto pending = std::make_shared<PendingMessage>(reply, bridge.page);
  if (!jsc_value_is_string(value)) {
    pending->answer(envelope(Reply::error("The page sent a malformed command request.")));
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  const std::string request(text);
  g_free(text);
  bridge.dispatcher.dispatch_text(request, [&bridge, pending](Reply r) { answer(bridge, *pending, std::move(r)); });
  return TRUE;  // answered now or later, always exactly once
}

}  // namespace

std::string message_transport() {
  std::string script(kTransport);
  constexpr std::string_view marker = "@HANDLER@";
  script.replace(script.find(marker), marker.size(), json_quote(kMessageHandler));
  return script;
}

void connect_message_bridge(WebKitUserContentManager* content, Bridge& bridge) {
  const std::string name(kMessageHandler);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr);
}

void forget_page(Bridge& bridge) {
  bridge.shelf.clear();
  ++bridge.page;
}

std::optional<Reply> take_shelved(Bridge& bridge, std::string_view token) {
  auto it = bridge.shelf.find(std::string(token));
  if (it == bridge.shelf.end()) return std::nullopt;
  Reply reply = std::move(it->second);
  bridge.shelf.erase(it);
  return reply;
}

}  // namespace quarn::host::gtk
