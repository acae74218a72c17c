// openers: the programs the page may offer, in a fixed order.
#include "core/openers/openers.h"

#include "core/platform/desktop.h"

namespace quarn::openers {

Reply openers() {
  std::string out = "[{\"id\":\"vscode\",\"label\":\"VS Code\"}";
  if (platform::find_editor(platform::Editor::t3code)) out += ",{\"id\":\"t3code\",\"label\":\"T3 Code\"}";
  if (platform::find_editor(platform::Editor::antigravity)) {
    out += ",{\"id\":\"antigravity\",\"label\":\"Antigravity\"}";
  }
  out += ",{\"id\":\"terminal\",\"label\":\"Terminal\"},{\"id\":\"explorer\",\"label\":\"File Explorer\"}]";
  return Reply::value(std::move(out));
}

}  // namespace quarn::openers
