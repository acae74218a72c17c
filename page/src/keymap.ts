// The window's key bindings as a table: from a key press and the page's
// situation to the action it asks for, and whether the web view's own
// default for that key is suppressed. The first rule that applies acts.

export interface KeyPress {
  key: string;
  /** Ctrl or the system key. */
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
  defaultPrevented: boolean;
}

export interface KeySituation {
  dialogOpen: boolean;
  paletteOpen: boolean;
  inTextField: boolean;
  filesView: boolean;
  selected: number;
  /** Exactly one entry is selected and it is a folder. */
  oneFolder: boolean;
  ssh: boolean;
}

export type KeyAction =
  | { name: "palette"; text: string }
  | { name: "move"; key: string; shift: boolean }
  | {
      name:
        | "pathEntry" | "focusFilter" | "newTab" | "closeTab" | "nextTab" | "prevTab" | "reload"
        | "back" | "forward" | "up" | "newFolder" | "copyPaths" | "selectAll" | "copy" | "cut" | "paste"
        | "rename" | "trash" | "clearSelection" | "openTab" | "openPrimary" | "open";
    };

export interface KeyDecision {
  action: KeyAction;
  /** Suppress the web view's default action for the key. */
  suppress: boolean;
}

const MOVES = ["ArrowDown", "ArrowUp", "Home", "End", "PageDown", "PageUp"];

export function decideKey(k: KeyPress, s: KeySituation): KeyDecision | null {
  if (k.defaultPrevented || s.dialogOpen) return null;
  const letter = k.key.length === 1 ? k.key.toLowerCase() : k.key;
  const act = (action: KeyAction, suppress = true): KeyDecision => ({ action, suppress });
  const named = (name: Extract<KeyAction, { name: string }>["name"], suppress = true) =>
    act({ name } as KeyAction, suppress);

  if (k.ctrl && (letter === "k" || (letter === "p" && !k.shift))) return act({ name: "palette", text: "" });
  if (k.ctrl && k.shift && letter === "p") return act({ name: "palette", text: "> " });
  if (s.paletteOpen) return null;
  if (k.ctrl && letter === "l") return named("pathEntry");
  if (k.ctrl && letter === "f") return named("focusFilter");
  if (k.ctrl && letter === "t") return named("newTab");
  if (k.ctrl && letter === "w") return named("closeTab");
  if (k.ctrl && k.key === "Tab") return named(k.shift ? "prevTab" : "nextTab");
  if (k.key === "F5") return named("reload");
  if (k.alt && k.key === "ArrowLeft") return named("back", false);
  if (k.alt && k.key === "ArrowRight") return named("forward", false);
  if (k.alt && k.key === "ArrowUp") return named("up", false);
  if (s.inTextField) return null;
  if (k.key === "Backspace") return named("up");
  if (k.ctrl && k.shift && letter === "n") return named("newFolder");
  if (k.ctrl && k.shift && letter === "c" && s.selected > 0) return named("copyPaths");
  if (k.ctrl && letter === "a") return named("selectAll");
  if (k.ctrl && letter === "c" && s.selected > 0 && !s.ssh) return named("copy", false);
  if (k.ctrl && letter === "x" && s.selected > 0 && !s.ssh) return named("cut", false);
  if (k.ctrl && letter === "v") return named("paste");
  if (k.key === "F2") return named("rename");
  if (k.key === "Delete") return named("trash");
  if (k.key === "Escape") return named("clearSelection", false);
  if (MOVES.includes(k.key) && s.filesView) return act({ name: "move", key: k.key, shift: k.shift });
  if (k.key === "Enter") {
    if (k.ctrl && s.oneFolder) return named("openTab", false);
    if (k.shift && s.selected === 1) return named("openPrimary", false);
    if (s.selected === 1) return named("open", false);
    return null;
  }
  if (k.key.length === 1 && k.key.trim() !== "" && !k.ctrl && !k.alt) return act({ name: "palette", text: k.key });
  return null;
}
