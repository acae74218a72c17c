import { describe, expect, it } from "vitest";
import { guardsClipboard, KEY_TABLE, resolveKey } from "../../page/src/actions";
import type { Situation } from "../../page/src/actions";

// "Ctrl+Shift+Tab" → a key press; the situation defaults to a file list with
// nothing selected and no field focused.
function press(combo: string, situation: Partial<Situation> = {}) {
  const parts = combo.split("+");
  const key = parts.pop()!;
  return resolveKey(
    { key, ctrl: parts.includes("Ctrl"), shift: parts.includes("Shift"), alt: parts.includes("Alt"), defaultPrevented: false },
    { dialogOpen: false, paletteOpen: false, inTextField: false, filesView: true, selected: 0, oneFolder: false, ssh: false, ...situation },
  );
}

// The action, with the key it acts on for the actions that read it.
const outcome = (combo: string, situation: Partial<Situation> = {}) => {
  const d = press(combo, situation);
  if (!d) return null;
  const key = combo.split("+").pop()!;
  let name: string = d.action;
  if (d.action === "paletteTyped") name += `(${key})`;
  if (d.action === "move") name += `(${combo.includes("Shift+") ? "Shift+" : ""}${key})`;
  return `${name}${d.suppress ? "" : " (default kept)"}`;
};

describe("key bindings", () => {
  it.each<[string, Partial<Situation>, string | null]>([
    ["Ctrl+k", {}, "palette"],
    ["Ctrl+K", { inTextField: true }, "palette"],
    ["Ctrl+p", {}, "palette"],
    ["Ctrl+Shift+P", {}, "paletteCommands"],
    ["Ctrl+k", { dialogOpen: true }, null],
    ["Delete", { dialogOpen: true, selected: 2 }, null],
    ["Ctrl+k", { paletteOpen: true }, "palette"],
    ["Ctrl+l", { paletteOpen: true }, null],
    ["Ctrl+l", {}, "pathEntry"],
    ["Ctrl+f", {}, "focusFilter"],
    ["Ctrl+t", { inTextField: true }, "newTab"],
    ["Ctrl+w", {}, "closeTab"],
    ["Ctrl+Tab", {}, "nextTab"],
    ["Ctrl+Shift+Tab", {}, "prevTab"],
    ["F5", { inTextField: true }, "reload"],
    ["Alt+ArrowLeft", {}, "back (default kept)"],
    ["Alt+ArrowRight", {}, "forward (default kept)"],
    ["Alt+ArrowUp", {}, "up (default kept)"],
    ["Backspace", {}, "up"],
    ["Backspace", { inTextField: true }, null],
    ["ArrowDown", { inTextField: true }, null],
    ["Ctrl+Shift+N", {}, "newFolder"],
    ["Ctrl+Shift+C", { selected: 1 }, "copyPaths"],
    ["Ctrl+Shift+C", {}, null],
    ["Ctrl+a", {}, "selectAll"],
    ["Ctrl+c", { selected: 1 }, "copy"],
    ["Ctrl+c", { selected: 1, textSelected: true }, null],
    ["Ctrl+x", { selected: 1, textSelected: true }, null],
    ["Ctrl+c", { selected: 1, ssh: true }, null],
    ["Ctrl+x", { selected: 2 }, "cut"],
    ["Ctrl+v", {}, "paste"],
    ["F2", {}, "rename"],
    ["Delete", {}, "trash"],
    ["Escape", {}, "clearSelection (default kept)"],
    ["ArrowDown", {}, "move(ArrowDown)"],
    ["Shift+End", {}, "move(Shift+End)"],
    ["PageUp", { filesView: false }, null],
    ["Ctrl+Enter", { selected: 1, oneFolder: true }, "openTab (default kept)"],
    ["Ctrl+Shift+Enter", { selected: 1, oneFolder: true }, "openTab (default kept)"],
    ["Ctrl+Enter", { selected: 1 }, "open (default kept)"],
    ["Shift+Enter", { selected: 1, oneFolder: true }, "openPrimary (default kept)"],
    ["Enter", { selected: 1 }, "open (default kept)"],
    ["Enter", { selected: 2 }, null],
    ["q", {}, "paletteTyped(q)"],
    ["Q", {}, "paletteTyped(Q)"],
    ["q", { inTextField: true }, null],
    ["Alt+q", {}, null],
    [" ", {}, null],
    ["Tab", {}, null],
    ["Ctrl+Shift+P", { paletteOpen: true }, "paletteCommands"],
    ["Ctrl+p", { paletteOpen: true, inTextField: true }, "palette"],
    ["q", { paletteOpen: true, inTextField: true }, null],
    ["Delete", { paletteOpen: true, selected: 1 }, null],
    ["F5", { paletteOpen: true }, null],
    ["Ctrl+Shift+C", { selected: 1, inTextField: true }, null],
    ["Ctrl+v", { inTextField: true }, null],
    ["Ctrl+x", { selected: 1, ssh: true }, null],
    ["Ctrl+Shift+C", { selected: 1, ssh: true }, "copyPaths"],
    ["Alt+ArrowLeft", { inTextField: true }, "back (default kept)"],
    ["Ctrl+Shift+k", {}, "palette"],
    ["Ctrl+Alt+p", {}, "palette"],
    // The palette's own keys, in its input and wherever the focus is while it is open.
    ["Escape", { paletteOpen: true, inTextField: true, selected: 1 }, "paletteClose"],
    ["Shift+Escape", { paletteOpen: true, inTextField: true }, "paletteClose"],
    ["ArrowDown", { paletteOpen: true, inTextField: true }, "paletteNext"],
    ["Shift+ArrowDown", { paletteOpen: true, inTextField: true }, "paletteNext"],
    ["ArrowUp", { paletteOpen: true, inTextField: true }, "palettePrevious"],
    ["Enter", { paletteOpen: true, inTextField: true, selected: 1 }, "paletteRun"],
    ["Shift+Enter", { paletteOpen: true, inTextField: true, selected: 1 }, "paletteRun"],
    ["Ctrl+Enter", { paletteOpen: true, inTextField: true, selected: 1, oneFolder: true }, "paletteRunPrimary"],
    ["Ctrl+Shift+Enter", { paletteOpen: true, inTextField: true }, "paletteRunPrimary"],
    ["ArrowDown", { paletteOpen: true }, "paletteNext"],
    ["Escape", { paletteOpen: true, dialogOpen: true }, null],
    ["PageDown", { paletteOpen: true, inTextField: true }, null],
    ["Enter", { inTextField: true }, null],
    ["Escape", { inTextField: true }, null],
    // The desktop's habits beside the keys above.
    ["Ctrl+h", {}, "toggleHidden"],
    ["Ctrl+H", { selected: 3 }, "toggleHidden"],
    ["Ctrl+h", { inTextField: true }, null],
    ["Ctrl+Shift+H", {}, null],
    ["Ctrl+Alt+h", {}, null],
    ["h", {}, "paletteTyped(h)"],
    ["Alt+Home", {}, "goHome"],
    ["Alt+Home", { inTextField: true }, "goHome"],
    ["Alt+Home", { filesView: false }, "goHome"],
    ["Home", {}, "move(Home)"],
    ["Shift+Home", {}, "move(Shift+Home)"],
    ["Alt+Home", { paletteOpen: true, inTextField: true }, null],
    ["Shift+F10", { selected: 1 }, "contextMenu"],
    ["Shift+F10", {}, "contextMenu"],
    ["ContextMenu", { selected: 2 }, "contextMenu"],
    ["Shift+F10", { inTextField: true }, null],
    ["ContextMenu", { inTextField: true }, null],
    ["ContextMenu", { dialogOpen: true }, null],
    ["F10", {}, null],
    ["Alt+ArrowUp", { selected: 1 }, "up (default kept)"],
  ])("%# %s %j: %s", (combo, situation, out) => {
    expect(outcome(combo, situation)).toBe(out);
  });

  it("no two bindings of one reach share a chord, unless their when-rules tell them apart", () => {
    const shared = new Set(["Enter", "Ctrl+Enter", "Escape"]);
    const seen = new Map<string, string>();
    for (const rule of KEY_TABLE) {
      if ("gate" in rule) continue;
      const c = rule.binding.chord;
      const chord = `${rule.binding.reach} ${c.ctrl ?? "?"} ${c.shift ?? "?"} ${c.alt ?? "?"} ${c.key}`;
      const other = seen.get(chord);
      if (other !== undefined && other !== rule.action) expect(shared, `${rule.action} and ${other} on ${chord}`).toContain(c.key.replace(/^/, c.ctrl ? "Ctrl+" : ""));
      seen.set(chord, rule.action);
    }
  });

  it("a key whose default an earlier handler suppressed is ignored", () => {
    expect(
      resolveKey(
        { key: "F5", ctrl: false, shift: false, alt: false, defaultPrevented: true },
        { dialogOpen: false, paletteOpen: false, inTextField: false, filesView: true, selected: 0, oneFolder: false, ssh: false },
      ),
    ).toBeNull();
  });
});

// The web view's own copy of an empty selection takes the desktop clipboard
// and leaves it empty: it runs only where text is selected.
describe("the desktop clipboard is kept from the web view's empty copy", () => {
  const key = (combo: string) => {
    const parts = combo.split("+");
    const name = parts.pop()!;
    return { key: name, ctrl: parts.includes("Ctrl"), shift: parts.includes("Shift"), alt: parts.includes("Alt"), defaultPrevented: false };
  };
  const base: Situation = { dialogOpen: false, paletteOpen: false, inTextField: false, filesView: true, selected: 0, oneFolder: false, ssh: false };
  it.each<[string, Partial<Situation>, boolean]>([
    ["Ctrl+c", {}, true],
    ["Ctrl+C", { inTextField: true }, true],
    ["Ctrl+x", { paletteOpen: true, inTextField: true }, true],
    ["Ctrl+c", { dialogOpen: true, inTextField: true }, true],
    ["Ctrl+Insert", {}, true],
    ["Shift+Delete", { inTextField: true }, true],
    ["Ctrl+c", { textSelected: true }, false],
    ["Ctrl+c", { inTextField: true, textSelected: true }, false],
    ["Ctrl+x", { inTextField: true, textSelected: true }, false],
    ["Ctrl+v", {}, false],
    ["Ctrl+Alt+c", {}, false],
    ["c", {}, false],
  ])("%s %j: kept from the web view: %s", (combo, situation, guarded) => {
    expect(guardsClipboard(key(combo), { ...base, ...situation })).toBe(guarded);
  });
});
