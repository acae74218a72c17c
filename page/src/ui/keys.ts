// The window's key handler: asks the key table what a key means here, then
// does it. Actions of views that are not there yet leave the key alone.

import { decideKey } from "../keymap";
import type { KeyAction } from "../keymap";
import { later } from "../later";
import { back, closeTab, cycleTabs, forward, openEntry, openIn, openTab, primaryTarget, reload, up } from "../nav";
import { moveTarget } from "../selection";
import type { MoveKey } from "../selection";
import { selectedEntries, state, tab } from "../state";
import { isEntryRow } from "../types";
import { pageRows } from "../virtual";
import { dialogOpen } from "./dialog";
import { el, inTextField } from "./dom";
import { renderPass, scrollIntoView, selectRow } from "./render";
import { openPathEntry } from "./toolbar";

function paletteOpen(): boolean {
  return !el("palette").classList.contains("hidden");
}

/** Runs an action; false when nothing can do it yet. */
function perform(action: KeyAction): boolean {
  const one = selectedEntries();
  const local = tab().loc.kind !== "ssh";
  switch (action.name) {
    case "palette":
      if (!later.openPalette) return false;
      later.openPalette(action.text);
      return true;
    case "pathEntry":
      openPathEntry();
      return true;
    case "focusFilter":
      el<HTMLInputElement>("filter").focus();
      el<HTMLInputElement>("filter").select();
      return true;
    case "newTab":
      void openTab(tab().loc);
      return true;
    case "closeTab":
      void closeTab(state.active);
      return true;
    case "nextTab":
    case "prevTab":
      void cycleTabs(action.name === "nextTab" ? 1 : -1);
      return true;
    case "reload":
      void reload();
      return true;
    case "back":
      void back();
      return true;
    case "forward":
      void forward();
      return true;
    case "up":
      void up();
      return true;
    case "selectAll":
      tab().sel = new Set(state.rows.filter(isEntryRow).map((r) => r.entry.path));
      renderPass();
      return true;
    case "clearSelection":
      tab().sel = new Set();
      renderPass();
      return true;
    case "move": {
      const list = el("list");
      const target = moveTarget(state.rows, tab(), action.key as MoveKey, pageRows(list.clientHeight));
      if (target !== null) {
        selectRow(target, action.shift ? "range" : "set");
        scrollIntoView(target);
      }
      return true;
    }
    case "openTab":
      // Remote folders have no local tab to open in.
      if (local) void openTab({ kind: "local", path: one[0].path });
      return true;
    case "openPrimary":
      if (local) void openIn(primaryTarget(), one[0].path);
      return true;
    case "open":
      void openEntry(one[0]);
      return true;
    default: {
      const run = later[action.name];
      if (!run) return false;
      run();
      return true;
    }
  }
}

export function attachKeys(): void {
  document.addEventListener("keydown", (e) => {
    const one = selectedEntries();
    const decision = decideKey(
      { key: e.key, ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey, alt: e.altKey, defaultPrevented: e.defaultPrevented },
      {
        dialogOpen: dialogOpen(),
        paletteOpen: paletteOpen(),
        inTextField: inTextField(e.target),
        filesView: tab().view === "files",
        selected: one.length,
        oneFolder: one.length === 1 && one[0].is_dir,
        ssh: tab().loc.kind === "ssh",
      },
    );
    if (!decision) return;
    if (perform(decision.action) && decision.suppress) e.preventDefault();
  });
}
