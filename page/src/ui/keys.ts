// The window's key handler: asks the key table what a key means in the
// page's situation, then performs that action. An action nobody supplies yet
// leaves the key alone, its default included. The open palette's keys are
// in the table too (their own reach), so they arrive here from its input.

import { guardsClipboard, resolveKey, selectionFacts } from "../actions";
import type { KeyPress, Situation } from "../actions";
import { perform } from "../perform";
import { selectedEntries, tab } from "../state";
import type { View } from "../views";
import { dialogOpen } from "./dialog";
import { el, inTextField } from "./dom";

function paletteOpen(): boolean {
  return !el("palette").classList.contains("hidden");
}

/** Text selected in a field or in the page: what the web view's own copy copies. */
function textSelected(): boolean {
  const active = document.activeElement;
  if (active instanceof HTMLInputElement || active instanceof HTMLTextAreaElement) {
    try {
      if ((active.selectionEnd ?? 0) > (active.selectionStart ?? 0)) return true;
    } catch {
      // inputs without a text selection (checkboxes) throw here
    }
  }
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== "";
}

function situation(target: EventTarget | null): Situation {
  return {
    dialogOpen: dialogOpen(),
    paletteOpen: paletteOpen(),
    inTextField: inTextField(target),
    textSelected: textSelected(),
    filesView: tab().view === "files",
    ...selectionFacts(selectedEntries(), tab().loc.kind === "ssh"),
  };
}

export const keysView: View = {
  wire() {
    document.addEventListener("keydown", (e) => {
      const key: KeyPress = {
        key: e.key,
        ctrl: e.ctrlKey || e.metaKey,
        shift: e.shiftKey,
        alt: e.altKey,
        defaultPrevented: e.defaultPrevented,
      };
      const now = situation(e.target);
      const decision = resolveKey(key, now);
      if (!decision) {
        if (guardsClipboard(key, now)) e.preventDefault();
        return;
      }
      if (perform(decision.action, { key }) && decision.suppress) e.preventDefault();
    });
    // The mouse's back and forward buttons (3 and 4) move in the tab's
    // history wherever the pointer is; the web view's own history has
    // nothing to go back to.
    const mouseHistory = (e: MouseEvent) => (e.button === 3 ? "back" : e.button === 4 ? "forward" : null);
    document.addEventListener("mouseup", (e) => {
      if (mouseHistory(e)) e.preventDefault();
    });
    document.addEventListener("auxclick", (e) => {
      const action = mouseHistory(e);
      if (!action || dialogOpen()) return;
      e.preventDefault();
      perform(action);
    });
  },
};
