// The window host's transport: requests arrive as script messages to the
// handler kMessageHandler and are answered with the envelope text, which
// costs about half as much per call as a POST through the scheme. Replies
// too big to pass as one string wait on a shelf until the page fetches them
// through the quarn:// scheme, which streams them without holding up the
// main loop. Everything here runs on the main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/commands/dispatch.h"

namespace quarn::host::gtk {

inline constexpr std::string_view kMessageHandler = "quarn";
// The refusal of a request from any other document than the page's own.
inline constexpr std::string_view kForeignPage = "Commands are taken only from Quarn's own page.";

// Replies longer than this are shelved; a string of this size costs the main
// thread well under a millisecond.
inline constexpr std::size_t kInlineReplyLimit = 64 * 1024;
// Where the page fetches a shelved reply: this path and its token.
inline constexpr std::string_view kShelfPath = "/__quarn/reply/";

struct Bridge {
  const Dispatcher& dispatcher;
  std::string key;                               // starts every request message; only the bridge script knows it
  WebKitWebView* view = nullptr;                 // requests are taken only while it shows the page's own origin
  std::unordered_map<std::string, Reply> shelf;  // token -> reply waiting to be fetched
  std::uint64_t page = 0;                        // counts page loads
};

// The page's half, for bridge_script(): posts the request to the handler
// and takes the envelope from the answer, or from the shelf when the answer
// is `{"fetch": path}`.
std::string message_transport(const Bridge& bridge);

// A fresh random key for Bridge::key.
std::string new_bridge_key();

// Answers the page's script messages from now on.
void connect_message_bridge(WebKitUserContentManager* content, Bridge& bridge);

// Whether a request may come in now: the view shows its own page.
bool takes_requests(const Bridge& bridge);

// A new page is loading: what the old one never fetched is dropped, and
// replies still owed to it are not shelved.
void forget_page(Bridge& bridge);

// The shelved reply, handed out once.
std::optional<Reply> take_shelved(Bridge& bridge, std::string_view token);

// Each window's view carries its own bridge (its key, its shelf), so the
// scheme, shared by every view of the context, finds the one a request
// came through; null for a view without one.
void attach_bridge(WebKitWebView* view, Bridge& bridge);
Bridge* bridge_of(WebKitWebView* view);

}  // namespace quarn::host::gtk
