import { describe, expect, it } from "vitest";
import { chips, clickHeader, headerLabel, removeKey } from "../../page/src/sortkeys";
import type { SortField, SortKey } from "../../page/src/types";

const k = (text: string): SortKey[] =>
  text.split(" ").map((t) => ({ key: t.slice(0, -1) as SortField, dir: t.endsWith("+") ? 1 : -1 }));

describe("header clicks", () => {
  it.each([
    // sorts before, key clicked, Shift, sorts after
    ["name+", "name", false, "name-"],
    ["name-", "name", false, "name+"],
    ["name+", "size", false, "size-"],
    ["name+", "type", false, "type+"],
    ["name+ modified+", "modified", false, "modified-"],
    ["name+ modified+", "name", false, "name-"],
    ["name+", "modified", true, "name+ modified-"],
    ["name+", "project", true, "name+ project-"],
    ["name+ modified-", "modified", true, "name+ modified+"],
    ["name+ modified-", "name", true, "name- modified-"],
    ["size- name+", "type", true, "size- name+ type+"],
  ])("%# %s, click %s (Shift %s): %s", (before, key, shift, after) => {
    expect(clickHeader(k(before), key as SortField, shift)).toEqual(k(after));
  });
});

describe("header texts", () => {
  it.each([
    ["name+", "name", "Name ↑"],
    ["name+", "size", "Size"],
    ["name-", "name", "Name ↓"],
    ["name+ modified-", "modified", "Modified ↓2"],
    ["name+ modified-", "name", "Name ↑1"],
    ["size-", "project", "Project / Git"],
  ])("%# %s: %s gives %s", (sorts, key, out) => {
    expect(headerLabel(k(sorts), key as SortField)).toBe(out);
  });
});

describe("sort chips", () => {
  it("one key: Sort and no remove button", () => {
    expect(chips(k("name+"))).toEqual([{ lead: "Sort", name: "Name", arrow: "↑", removable: false }]);
  });

  it("several keys: then, the Git chip name, remove buttons", () => {
    expect(chips(k("modified- project-"))).toEqual([
      { lead: "Sort", name: "Modified", arrow: "↓", removable: true },
      { lead: "then", name: "Git", arrow: "↓", removable: true },
    ]);
  });

  it.each([
    ["name+ size-", 0, "size-"],
    ["name+ size- type+", 1, "name+ type+"],
    ["name+", 0, "name+"],
  ])("%# removing %i of %s leaves %s", (sorts, index, out) => {
    expect(removeKey(k(sorts), index)).toEqual(k(out));
  });
});
