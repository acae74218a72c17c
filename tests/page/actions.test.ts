import { describe, expect, it } from "vitest";
import {
  ACTIONS,
  buttonTitle,
  chordText,
  KEY_TABLE,
  labelOf,
  menuLine,
  paletteCommands,
  shortcut,
} from "../../page/src/actions";
import type { ActionId, Situation, WordingId } from "../../page/src/actions";
import { acts, selectionFacts, WORDINGS } from "../../page/src/actions";
import { entry } from "./entries";

describe("the key table", () => {
  it("holds the rules in their order, with the four gates between them", () => {
    const rules = KEY_TABLE.map((rule) => ("gate" in rule ? "gate" : `${rule.action} ${chordText(rule.binding.chord)}`));
    expect(rules).toEqual([
      "gate",
      "gate",
      "palette Ctrl+K",
      "palette Ctrl+P",
      "paletteCommands Ctrl+Shift+P",
      "paletteClose Escape",
      "paletteNext ↓",
      "palettePrevious ↑",
      "paletteRunPrimary Ctrl+Enter",
      "paletteRun Enter",
      "gate",
      "pathEntry Ctrl+L",
      "focusFilter Ctrl+F",
      "newTab Ctrl+T",
      "closeTab Ctrl+W",
      "nextTab Ctrl+Tab",
      "prevTab Ctrl+Shift+Tab",
      "reload F5",
      "back Alt+←",
      "forward Alt+→",
      "up Alt+↑",
      "goHome Alt+Home",
      "gate",
      "up Backspace",
      "newFolder Ctrl+Shift+N",
      "copyPaths Ctrl+Shift+C",
      "selectAll Ctrl+A",
      "copy Ctrl+C",
      "cut Ctrl+X",
      "paste Ctrl+V",
      "rename F2",
      "undo Ctrl+Z",
      "trash Del",
      "clearSelection Escape",
      "move ↓",
      "move ↑",
      "move Home",
      "move End",
      "move PageDown",
      "move PageUp",
      "openTab Ctrl+Enter",
      "openPrimary Shift+Enter",
      "open Enter",
      "contextMenu Shift+F10",
      "contextMenu ContextMenu",
      "paletteTyped Character",
      "toggleHidden Ctrl+H",
    ]);
  });

  // Copy and cut of files keep the web view's copy away: it would empty the
  // desktop clipboard (selected text is copied by the web view, see guardsClipboard).
  it("leaves the web view's default only to Alt+arrows, Escape and Enter", () => {
    const kept = KEY_TABLE.flatMap((rule) => ("gate" in rule || !rule.binding.keepDefault ? [] : [chordText(rule.binding.chord)]));
    expect(kept).toEqual(["Alt+←", "Alt+→", "Alt+↑", "Escape", "Ctrl+Enter", "Shift+Enter", "Enter"]);
  });
});

describe("labels and shortcuts", () => {
  it.each<[ActionId, string]>([
    ["back", "Back (Alt+←)"],
    ["forward", "Forward (Alt+→)"],
    ["up", "Up (Alt+↑)"],
    ["reload", "Refresh (F5)"],
    ["pathEntry", "Click to type a path (Ctrl+L)"],
    ["closeTab", "Close tab (Ctrl+W)"],
    ["newTab", "New tab (Ctrl+T)"],
    ["newWorkspace", "New workspace"],
    ["connectSsh", "Connect to an SSH host"],
  ])("the button of %s reads %j", (id, title) => {
    expect(buttonTitle(id, "linux")).toBe(title);
  });

  it("writes the palette's key as the filter box shows it", () => {
    expect(shortcut("palette", " ")).toBe("Ctrl K");
    expect(shortcut("toggleHidden")).toBe("Ctrl+H");
    expect(shortcut("groupByDate")).toBeUndefined();
  });

  it.each<[ActionId | WordingId, "linux" | "windows", (string | number)[], string]>([
    ["trash", "windows", [], "Move to Recycle Bin"],
    ["trash", "linux", [], "Move to Trash"],
    ["openIn", "linux", ["VS Code"], "Open in VS Code"],
    ["paste", "linux", [3], "Paste 3 item(s)"],
    ["addToWorkspace", "windows", ["Tools"], 'Add to workspace "Tools"'],
    ["removeFromWorkspace", "linux", ["Tools"], 'Remove from "Tools"'],
    ["startUpdate", "linux", ["1.4.0"], "Update to 1.4.0 and restart"],
    ["openFolderIn", "linux", [], "Open folder in "],
  ])("%s on %s with %j: %j", (id, platform, details, label) => {
    expect(labelOf(id, platform, ...details)).toBe(label);
  });

  it("gives every action a label on both platforms", () => {
    for (const id of Object.keys(ACTIONS) as ActionId[]) {
      expect(labelOf(id, "linux"), id).not.toBe("");
      expect(labelOf(id, "windows"), id).not.toBe("");
    }
  });
});

describe("menu entries", () => {
  it.each<[ActionId, (string | number)[], string, string | undefined]>([
    ["open", [], "Open", "Enter"],
    ["openTab", [], "Open in new tab", "Ctrl+Enter"],
    ["openIn", ["Terminal"], "Open in Terminal", undefined],
    ["cut", [], "Cut", "Ctrl+X"],
    ["copy", [], "Copy", "Ctrl+C"],
    ["copyPaths", [], "Copy path", "Ctrl+Shift+C"],
    ["rename", [], "Rename", "F2"],
    ["trash", [], "Move to Recycle Bin", "Del"],
    ["newFolder", [], "New folder", "Ctrl+Shift+N"],
    ["paste", [2], "Paste 2 item(s)", "Ctrl+V"],
    ["reload", [], "Refresh", "F5"],
    ["deleteWorkspace", [], "Delete workspace (keeps files)", undefined],
  ])("%s %j: %j with shortcut %j", (id, details, label, kbd) => {
    const line = menuLine(id, "windows", undefined, { details });
    expect(line).toEqual(kbd === undefined ? { action: id, label } : { action: id, label, kbd });
  });

  it("carries its input, and may say the action in other words without its shortcut", () => {
    expect(menuLine("openTab", "linux", { path: "/a" }, { plain: true })).toEqual({ action: "openTab", label: "Open in new tab", input: { path: "/a" } });
    expect(menuLine("pin", "linux", { path: "/a" }, { wording: "pinItem" })).toEqual({ action: "pin", label: "Pin", input: { path: "/a" } });
    expect(menuLine("openIn", "windows", { target: "explorer", path: "/a" }, { wording: "showInExplorer" })).toMatchObject({
      action: "openIn",
      label: "Show in File Explorer",
    });
  });

  it("gives every other wording a text on both platforms", () => {
    for (const id of Object.keys(WORDINGS) as WordingId[]) {
      expect(labelOf(id, "linux"), id).not.toBe("");
      expect(labelOf(id, "windows"), id).not.toBe("");
      expect(Object.keys(ACTIONS), id).not.toContain(id);
    }
  });
});

describe("when-rules", () => {
  it.each<[ActionId, Partial<Situation>, boolean]>([
    ["open", { selected: 1 }, true],
    ["open", { selected: 2 }, false],
    ["openTab", { selected: 1, oneFolder: true }, true],
    ["openTab", { selected: 1 }, false],
    ["copy", { selected: 3 }, true],
    ["copy", { selected: 3, ssh: true }, false],
    ["copyPaths", { selected: 0 }, false],
    ["paletteRun", { paletteOpen: true }, true],
    ["paletteRun", {}, false],
    ["rename", {}, true],
  ])("%s in %j: %s", (id, more, holds) => {
    const s: Situation = { dialogOpen: false, paletteOpen: false, inTextField: false, filesView: true, selected: 0, oneFolder: false, ssh: false, ...more };
    expect(acts(id, s)).toBe(holds);
  });

  it("reads the selection's facts as the keys and the menus both see them", () => {
    expect(selectionFacts([], false)).toEqual({ selected: 0, oneFolder: false, ssh: false });
    expect(selectionFacts([entry("d", { is_dir: true })], true)).toEqual({ selected: 1, oneFolder: true, ssh: true });
    expect(selectionFacts([entry("d", { is_dir: true }), entry("e", { is_dir: true })], false)).toMatchObject({ oneFolder: false });
  });
});

describe("the palette's commands", () => {
  it("lists one command per opener first, then the others in order", () => {
    const openers = [
      { id: "vscode", label: "VS Code" },
      { id: "terminal", label: "Terminal" },
    ];
    const commands = paletteCommands(openers, "linux");
    expect(commands.map((c) => c.label)).toEqual([
      "Open this folder in VS Code",
      "Open this folder in Terminal",
      "New folder",
      "New tab",
      "Toggle hidden files",
      "Group by date",
      "Projects view",
      "Files view",
      "Sort by modified (newest first)",
      "Sort by name",
      "Sort by size (largest first)",
      "Connect to SSH host…",
      "Check for updates",
      "Undo",
      "Fetch all projects here",
      "Pull all projects here (fast-forward)",
      "Toggle git status letters",
      "Toggle background fetch (every 15 minutes)",
    ]);
    expect(commands[1]).toEqual({ action: "openThisFolderIn", label: "Open this folder in Terminal", input: { target: "terminal" } });
  });

  it("without openers starts with New folder", () => {
    expect(paletteCommands([], "windows")[0]).toEqual({ action: "newFolder", label: "New folder" });
  });
});
