// openers: the programs the page may offer, in a fixed order.
#include "core/openers/openers.h"

#include "core/platform/desktop.h"

namespace quarn::openers {

std::vector<Opener> openers() {
  // VS Code is always offered; the two optional editors appear only when find_editor finds them on
  // this call, so the list is always three to five entries in this order.
  std::vector<Opener> out{{"vscode", "VS Code"}};
  if (platform::find_editor(platform::Editor::t3code)) out.push_back({"t3code", "T3 Code"});
  if (platform::find_editor(platform::Editor::antigravity)) out.push_back({"antigravity", "Antigravity"});
  out.push_back({"terminal", "Terminal"});
  // The label comes from the platform, so it names whichever file manager the desktop has.
  out.push_back({"explorer", platform::file_manager_name()});
  return out;
}

void write_json(text::JsonWriter& out, const Opener& opener) {
  out.open_object();
  out.key("id").string(opener.id);
  out.key("label").string(opener.label);
  out.close_object();
}

}  // namespace quarn::openers
