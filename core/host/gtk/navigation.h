// Keeping the web view on its own page. The bridge answers only the page of
// the quarn://app origin, so the view shows nothing else: a followed link, a
// dropped file or a script that sends it to a file:// or http:// document is
// refused, in every frame, and so is every new window. A link to the web
// that the user clicks opens in their browser instead.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace quarn::host::gtk {

// True when `uri` is a document of the page's own origin; a local file served
// under that origin (quarn://app/fs/...) never is.
bool is_own_page(std::string_view uri);

// From now on `view` refuses every navigation away from its own origin.
void keep_to_own_page(WebKitWebView* view);

}  // namespace quarn::host::gtk
