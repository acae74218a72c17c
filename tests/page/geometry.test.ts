import { describe, expect, it } from "vitest";
import { foldedCrumbs, menuPosition, nameSelection } from "../../page/src/placement";
import { CARD_WIDTH } from "../../page/src/projects";
import { pageRows, ROW_HEIGHT, rowWindow, scrollFor } from "../../page/src/virtual";

describe("virtual rows", () => {
  it.each([
    // scrollTop, height, count, first, end
    [0, 640, 100000, 0, 30],
    [0, 0, 100000, 0, 35],
    [3200, 640, 100000, 90, 130],
    [3210, 640, 100000, 90, 131],
    [0, 640, 5, 0, 5],
    [31990 * 32, 640, 32000, 31980, 32000],
  ])("%# offset %d, height %d, %d rows: %d to %d", (top, height, count, first, end) => {
    expect(rowWindow(top, height, count)).toEqual({ first, end });
  });

  it.each([
    // index, scrollTop, height, new scrollTop
    [5, 320, 320, 160],
    [10, 320, 320, null],
    [19, 320, 320, null],
    [20, 320, 320, 352],
    [0, 0, 320, null],
  ])("%# row %d at offset %d in %d px: %s", (index, top, height, out) => {
    expect(scrollFor(index, top, height)).toBe(out);
  });

  it("a page is the number of whole rows in view", () => {
    expect([pageRows(640), pageRows(650), pageRows(20)]).toEqual([20, 20, 0]);
  });
});

describe("menu placement", () => {
  it.each([
    // x, y, menu w, h, window w, h, left, top
    [100, 100, 240, 200, 1280, 800, 100, 100],
    [1270, 790, 240, 200, 1280, 800, 1032, 592],
    [1032, 592, 240, 200, 1280, 800, 1032, 592],
    [1033, 100, 240, 200, 1280, 800, 1032, 100],
    [50, 50, 240, 900, 1280, 800, 50, 0],
  ])("%# at %d,%d: %d,%d", (x, y, w, h, ww, wh, left, top) => {
    expect(menuPosition(x, y, w, h, ww, wh)).toEqual({ left, top });
  });
});

describe("dialog preselection", () => {
  it.each([
    ["archive.tar.gz", [0, 11]],
    [".gitignore", [0, 10]],
    ["README", [0, 6]],
    ["name.", [0, 4]],
    ["", [0, 0]],
  ])("%# %s", (text, range) => {
    expect(nameSelection(text)).toEqual(range);
  });
});

describe("folded crumbs", () => {
  it.each([
    // widths, room, ellipsis width, folded
    [[20, 60, 60, 60], 200, 30, 0],
    [[20, 60, 60, 60], 199, 30, 2],
    [[20, 60, 60, 60], 150, 30, 2],
    [[20, 60, 60, 60], 149, 30, 3],
    [[20, 60, 60, 300], 200, 30, 3],
    [[300], 100, 30, 0],
    [[20, 300], 100, 30, 1],
    [[], 100, 30, 0],
  ])("%# %j in %d px with a %d px ellipsis: %d folded", (widths, room, ellipsis, folded) => {
    expect(foldedCrumbs(widths, room, ellipsis)).toBe(folded);
  });
});

// The style sheets as text, without comments. They are read from disk: the
// test run hands style sheets to modules empty, and the page's types know
// no Node modules, hence the untyped import.
const files = Object.keys(import.meta.glob("../../page/src/**/*.css"));
const fs = (await import("node:" + "fs")) as { readFileSync(file: URL, encoding: "utf8"): string };
const sheets = files
  .map((file) => fs.readFileSync(new URL(file, import.meta.url), "utf8"))
  .join("\n")
  .replace(/\/\*[\s\S]*?\*\//g, "");

describe("sizes written once, in TypeScript", () => {
  it("reads the style sheets", () => {
    expect(sheets).toContain(".row");
  });

  it.each([
    ["the rows' height", "--row", /\.row\s*\{[^}]*height:\s*var\(--row\)/],
    ["the cards' width", "--card-width", /\.cards\s*\{[^}]*minmax\(var\(--card-width\),/],
  ])("%s: the style reads %s and never sets it", (_, property, reads) => {
    expect(sheets).toMatch(reads);
    expect(sheets).not.toMatch(new RegExp(`${property}\\s*:`));
  });

  it("leaves no copy of the numbers in the style sheets' grids and rows", () => {
    expect(sheets).not.toMatch(new RegExp(`minmax\\(${CARD_WIDTH}px`));
    expect(sheets).not.toMatch(new RegExp(`\\.row\\s*\\{[^}]*height:\\s*${ROW_HEIGHT}px`));
  });
});
