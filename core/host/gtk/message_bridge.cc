#include "core/host/gtk/message_bridge.h"

#include <memory>
#include <utility>

#include "core/host/gtk/navigation.h"

namespace quarn::host::gtk {
namespace {

constexpr std::string_view kTransport = R"JS((() => {
    const handlers = window.webkit && window.webkit.messageHandlers;
    const handler = handlers && handlers[@HANDLER@];
    if (!handler) return () => Promise.reject(unreachable);@TEST_KEY@
    return (request) =>
      handler.postMessage(@KEY@ + request).then(
        (text) => {
          const answer = JSON.parse(text);
          return has(answer, "fetch") ? fetchEnvelope(answer.fetch, { cache: "no-store" }) : answer;
        },
        () => Promise.reject(unreachable));
  })())JS";

// One message's way back to the page, held until its command answers. The
// answer's string is made in the context the message arrived in: WebKit
// reads it there, and a value of another context (another JavaScript VM)
// left strings behind that corrupted WebKit's heap when it dropped its own
// context after a while, ending the program after some hundred navigations.
// The reference held here keeps that context until the answer is made.
struct PendingMessage {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::uint64_t page;

  PendingMessage(WebKitScriptMessageReply* r, JSCValue* message, std::uint64_t p)
      : reply(webkit_script_message_reply_ref(r)),
        context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))),
        page(p) {}
  PendingMessage(const PendingMessage&) = delete;
  ~PendingMessage() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }

  void answer(const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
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
  auto pending = std::make_shared<PendingMessage>(reply, value, bridge.page);
  if (!jsc_value_is_string(value)) {
    pending->answer(envelope(Reply::error("The page sent a malformed command request.")));
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string request(text);
  g_free(text);
  // Every frame of the view may post to the handler, and the message does
  // not say whose frame sent it. Only the bridge script, which goes into
  // the own page's main frame alone, knows the key that starts a request.
  if (!request.starts_with(bridge.key) || !takes_requests(bridge)) {
    pending->answer(envelope(Reply::error(std::string(kForeignPage))));
    return TRUE;
  }
  request.erase(0, bridge.key.size());
  bridge.dispatcher.dispatch_text(request, [&bridge, pending](Reply r) { answer(bridge, *pending, std::move(r)); });
  return TRUE;  // answered now or later, always exactly once
}

constexpr char kBridgeKey[] = "quarn-bridge";

}  // namespace

std::string message_transport(const Bridge& bridge) {
  std::string script(kTransport);
  constexpr std::string_view marker = "@HANDLER@";
  script.replace(script.find(marker), marker.size(), json_quote(kMessageHandler));
  constexpr std::string_view key = "@KEY@";
  script.replace(script.find(key), key.size(), json_quote(bridge.key));
  constexpr std::string_view test_key = "@TEST_KEY@";
  std::string shown;
#ifdef QUARN_TEST_BUILD
  // The app tests post raw messages to see the transport itself.
  shown = "\n    Object.defineProperty(window, \"__quarnMessageKey\", { value: " + json_quote(bridge.key) + " });";
#endif
  script.replace(script.find(test_key), test_key.size(), shown);
  return script;
}

std::string new_bridge_key() {
  gchar* uuid = g_uuid_string_random();
  std::string key(uuid);
  g_free(uuid);
  return key;
}

void connect_message_bridge(WebKitUserContentManager* content, Bridge& bridge) {
  const std::string name(kMessageHandler);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr);
}

bool takes_requests(const Bridge& bridge) {
  const char* uri = bridge.view ? webkit_web_view_get_uri(bridge.view) : nullptr;
  return uri && is_own_page(uri);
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

void attach_bridge(WebKitWebView* view, Bridge& bridge) {
  bridge.view = view;
  g_object_set_data(G_OBJECT(view), kBridgeKey, &bridge);
}

Bridge* bridge_of(WebKitWebView* view) {
  return view ? static_cast<Bridge*>(g_object_get_data(G_OBJECT(view), kBridgeKey)) : nullptr;
}

}  // namespace quarn::host::gtk
