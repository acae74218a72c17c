import { describe, expect, it } from "vitest";
import { extColour, kindColour, workspaceColour } from "../../page/src/colours";
import { escapeHtml } from "../../page/src/escape";
import { fileIcon, folderIcon, icon } from "../../page/src/icons";

describe("escaping", () => {
  it.each([
    ["plain", "plain"],
    [`<img src=x onerror="alert('1')">&`, "&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt;&amp;"],
    ["&amp;", "&amp;amp;"],
  ])("%# %s", (text, out) => {
    expect(escapeHtml(text)).toBe(out);
  });
});

describe("colour tables", () => {
  it.each([
    ["rs", "#4c9ff0"],
    ["png", "#b46be0"],
    ["gz", "#e3a33d"],
    ["lock", "#8a9bb0"],
    ["md", "#9aa4b1"],
    ["scss", "#e8774a"],
    ["", "#8a94a3"],
    ["xyz", "#8a94a3"],
    ["RS", "#8a94a3"],
  ])("extension %j: %s", (ext, colour) => {
    expect(extColour(ext)).toBe(colour);
  });

  it.each([
    ["Rust", "#dea584"],
    [".NET", "#8f6fe0"],
    ["Project", "#5aa7f2"],
    ["Zig", "#5aa7f2"],
    ["constructor", "#5aa7f2"],
  ])("kind %s: %s", (kind, colour) => {
    expect(kindColour(kind)).toBe(colour);
  });

  it("workspace colours cycle by six", () => {
    expect([0, 5, 6, 13].map(workspaceColour)).toEqual(["#7a5af5", "#b59a1a", "#7a5af5", "#e07a2f"]);
  });
});

describe("icons", () => {
  it("line icons use the text colour, width 1.8, round ends, no fill", () => {
    const svg = icon("home", 17);
    expect(svg).toMatch(/width="17" height="17" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/);
  });

  it.each([
    [null, "#e9b949", null],
    ["Rust", "#4f9be8", "#dea584"],
    ["Project", "#4f9be8", "#5aa7f2"],
    ["Zig", "#4f9be8", "#ffffff"],
  ])("folder of kind %s is %s with badge %s", (kind, body, badge) => {
    const svg = folderIcon(kind, 18);
    expect(svg.match(/fill="(#[0-9a-f]+)"/g)!.slice(0, 2)).toEqual([`fill="${body}"`, `fill="${body}"`]);
    if (badge) expect(svg).toContain(`<circle cx="18" cy="17.5" r="3.6" fill="${badge}" stroke="var(--bg-solid)" stroke-width="1.6"/>`);
    else expect(svg).not.toContain("<circle");
  });

  it("a file's band takes the extension colour", () => {
    expect(fileIcon("zip")).toContain('<rect x="5" y="13.5" width="14" height="5" rx="1.2" fill="#e3a33d"/>');
    expect(fileIcon("")).toContain('fill="#8a94a3"');
  });
});
