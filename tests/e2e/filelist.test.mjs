// The file list: sorting by the header (Shift adds keys) and the chips, the
// filter, the hidden and folders-first boxes, group by date, selection by
// mouse and keyboard across date headings, the empty texts and the status.
import assert from "node:assert/strict";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { at, drawn, openQuarn, pageSuite, row, rowNames, selectedNames, storedSetting } from "./harness.mjs";

const bytes = (n) => "x".repeat(n);

const suite = pageSuite({
    home: {
      list: {
        src: { days: 1 },
        docs: { days: 40 },
        "file2.txt": { text: bytes(10), days: 0 },
        "file10.txt": { text: bytes(30), days: 3 },
        Readme: { text: bytes(20), days: 20 },
        "readme.md": { text: bytes(20), days: 200 },
        "zeta.log": { text: bytes(1023), days: 800 },
        ".hidden": { text: bytes(5), days: 800 },
      },
      empty: {},
    },
  }, {
  open: async ({ browser, host, home }) => {
    const page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: path.join(home, "list") } } });
    await at(page, "list");
    return page;
  },
});
let page;
beforeEach(() => {
  ({ page } = suite);
});

// Each reads what the page drew at its latest frame.
const header = async () => {
  await drawn(page);
  return page.$$eval("#thead button", (b) => b.map((x) => x.textContent + (x.classList.contains("s") ? " (primary)" : "")));
};
const chipTexts = async () => {
  await drawn(page);
  return page.$$eval("#sortChips .chip", (c) => c.map((x) => x.textContent));
};
const status = async () => {
  await drawn(page);
  return page.$$eval("#status span", (s) => s.map((x) => x.textContent));
};
const clickHeader = (key, shift = false) =>
  page.locator(`#thead [data-key="${key}"]`).click({ modifiers: shift ? ["Shift"] : [] });

describe("sorting", () => {
  test("by name with folders first, numeric runs, case-equal names in listing order", async () => {
    assert.deepEqual(await rowNames(page), ["docs", "src", "file2.txt", "file10.txt", "Readme", "readme.md", "zeta.log"]);
    assert.deepEqual(await header(), ["Name ↑ (primary)", "Project / Git", "Modified", "Type", "Size"]);
    assert.deepEqual(await chipTexts(), ["Sort Name ↑"]);
    assert.equal(await page.locator("#thead button").first().getAttribute("title"), "Click to sort, Shift+click to add a sort key");
  });

  test("a header click sorts by that key alone, descending sizes tie by name ascending", async () => {
    await clickHeader("size");
    assert.deepEqual(await header(), ["Name", "Project / Git", "Modified", "Type", "Size ↓ (primary)"]);
    assert.deepEqual(await rowNames(page), ["docs", "src", "zeta.log", "file10.txt", "Readme", "readme.md", "file2.txt"]);
    await clickHeader("size");
    assert.deepEqual(await rowNames(page), ["docs", "src", "file2.txt", "Readme", "readme.md", "file10.txt", "zeta.log"]);
    assert.deepEqual(await storedSetting(page, "sorts"), [{ key: "size", dir: 1 }]);
  });

  test("Shift adds keys and flips them in place; a plain click on a secondary key starts over", async () => {
    await clickHeader("type");
    await clickHeader("modified", true);
    assert.deepEqual(await header(), ["Name", "Project / Git", "Modified ↓2", "Type ↑1 (primary)", "Size"]);
    assert.deepEqual(await chipTexts(), ["Sort Type ↑✕", "then Modified ↓✕"]);
    // Folders, then LOG, MD and TXT files; the two TXT files newest first.
    assert.deepEqual(await rowNames(page), ["src", "docs", "Readme", "zeta.log", "readme.md", "file2.txt", "file10.txt"]);
    await clickHeader("modified", true);
    assert.deepEqual(await header(), ["Name", "Project / Git", "Modified ↑2", "Type ↑1 (primary)", "Size"]);
    assert.deepEqual((await rowNames(page)).slice(-2), ["file10.txt", "file2.txt"]);
    await clickHeader("modified");
    assert.deepEqual(await header(), ["Name", "Project / Git", "Modified ↓ (primary)", "Type", "Size"]);
  });

  test("a chip's remove button drops its key; the last key has none", async () => {
    await clickHeader("size");
    await clickHeader("name", true);
    await page.locator("#sortChips .chip").first().locator(".rm").click();
    assert.deepEqual(await chipTexts(), ["Sort Name ↑"]);
    assert.equal(await page.locator("#sortChips .rm").count(), 0);
    assert.deepEqual(await storedSetting(page, "sorts"), [{ key: "name", dir: 1 }]);
  });

  test("with Folders first off, folders sort among the files", async () => {
    await page.uncheck("#foldersFirst");
    assert.deepEqual(await rowNames(page), ["docs", "file2.txt", "file10.txt", "Readme", "readme.md", "src", "zeta.log"]);
    assert.equal(await storedSetting(page, "foldersFirst"), false);
  });
});

describe("filter, hidden entries and the empty texts", () => {
  test("typing filters by substring or letters in order; Escape empties it and focuses the list", async () => {
    await page.fill("#filter", "fle");
    assert.deepEqual(await rowNames(page), ["file2.txt", "file10.txt"]);
    await page.fill("#filter", " README ");
    assert.deepEqual(await rowNames(page), ["Readme", "readme.md"]);
    await page.fill("#filter", "zzz");
    assert.deepEqual(await rowNames(page), []);
    assert.equal(await page.locator("#empty").textContent(), "Nothing here matches the filter.");
    assert.equal(await page.locator("#empty").isVisible(), true);
    assert.deepEqual(await status(), ["0 items"]);
    await page.press("#filter", "Escape");
    assert.equal(await page.inputValue("#filter"), "");
    assert.equal(await page.evaluate(() => document.activeElement.id), "list");
    assert.equal((await rowNames(page)).length, 7);
    assert.equal(await page.locator("#empty").isVisible(), false);
  });

  test("a keystroke in the filter redraws the rows, not the tabs, crumbs, sidebar, header or chips", async () => {
    const chrome = await page.evaluateHandle(() =>
      ["#tabs .tab", "#crumbs .crumb", "#side .si", "#thead button", "#sortChips .chip"].map((s) => document.querySelector(s)),
    );
    const firstRow = await page.evaluateHandle(() => document.querySelector("#rows .row"));
    await page.type("#filter", "fi");
    assert.deepEqual(await rowNames(page), ["file2.txt", "file10.txt"]);
    assert.deepEqual(await status(), ["2 items"]);
    assert.deepEqual(await chrome.evaluate((nodes) => nodes.map((n) => n.isConnected)), [true, true, true, true, true]);
    assert.equal(await firstRow.evaluate((n) => n.isConnected), false);
  });

  test("ArrowDown in the filter selects the first row and hands over to the list", async () => {
    await page.fill("#filter", "txt");
    await page.press("#filter", "ArrowDown");
    assert.deepEqual(await selectedNames(page), ["file2.txt"]);
    assert.equal(await page.evaluate(() => document.activeElement.id), "list");
    await page.keyboard.press("ArrowDown");
    assert.deepEqual(await selectedNames(page), ["file10.txt"]);
  });

  test("hidden entries show, faded, only with Hidden checked", async () => {
    assert.equal(await row(page, ".hidden").count(), 0);
    await page.check("#showHidden");
    await drawn(page);
    assert.equal(await row(page, ".hidden").locator(".nm.hid").count(), 1);
    assert.equal(await row(page, "zeta.log").locator(".nm.hid").count(), 0);
    assert.equal(await storedSetting(page, "hidden"), true);
  });

  test("a filter of spaces on an empty folder says nothing matches", async () => {
    await row(page, "docs").dblclick();
    await at(page, "docs");
    assert.equal(await page.locator("#empty").textContent(), "This folder is empty.");
    await page.fill("#filter", "   ");
    await drawn(page);
    assert.equal(await page.locator("#empty").textContent(), "Nothing here matches the filter.");
  });
});

describe("group by date", () => {
  const grouped = ["# Today", "file2.txt", "# This week", "src", "file10.txt", "# This month", "Readme", "# This year", "docs", "readme.md", "# Older", "zeta.log"];

  test("puts headings over the entries of each period, in order", async () => {
    await page.check("#groupDate");
    assert.deepEqual(await rowNames(page), grouped);
    assert.equal(await storedSetting(page, "groupDate"), true);
  });

  test("the keyboard skips headings: Home, ArrowUp at the top, ArrowDown, End, PageUp", async () => {
    await page.check("#groupDate");
    await page.focus("#list");
    await page.keyboard.press("Home");
    assert.deepEqual(await selectedNames(page), ["file2.txt"]);
    await page.keyboard.press("ArrowUp");
    assert.deepEqual(await selectedNames(page), ["file2.txt"]);
    await page.keyboard.press("ArrowDown");
    assert.deepEqual(await selectedNames(page), ["src"]);
    await page.keyboard.press("End");
    assert.deepEqual(await selectedNames(page), ["zeta.log"]);
    await page.keyboard.press("ArrowUp");
    assert.deepEqual(await selectedNames(page), ["readme.md"]);
    await page.keyboard.press("PageUp");
    assert.deepEqual(await selectedNames(page), ["file2.txt"]);
  });

  test("a range across a heading selects the entries on both sides, never the heading", async () => {
    await page.check("#groupDate");
    await row(page, "file2.txt").click();
    await row(page, "file10.txt").click({ modifiers: ["Shift"] });
    assert.deepEqual(await selectedNames(page), ["file2.txt", "src", "file10.txt"]);
    assert.equal(await page.locator("#rows .row.grp.sel").count(), 0);
    assert.deepEqual(await status(), ["7 items", "3 selected · 40 B"]);
    await page.keyboard.press("Shift+ArrowDown");
    assert.deepEqual(await selectedNames(page), ["file2.txt", "src", "file10.txt", "Readme"]);
  });
});

describe("selection", () => {
  test("click sets, Ctrl+click toggles, Shift+click extends from the anchor", async () => {
    await row(page, "src").click();
    await row(page, "Readme").click({ modifiers: ["Control"] });
    assert.deepEqual(await selectedNames(page), ["src", "Readme"]);
    await row(page, "zeta.log").click({ modifiers: ["Shift"] });
    assert.deepEqual(await selectedNames(page), ["Readme", "readme.md", "zeta.log"]);
    await row(page, "Readme").click({ modifiers: ["Control"] });
    assert.deepEqual(await selectedNames(page), ["readme.md", "zeta.log"]);
    assert.deepEqual(await status(), ["7 items", "2 selected · 1.0 KB"]);
  });

  test("only folders selected shows the count without a size", async () => {
    await row(page, "docs").click();
    await row(page, "src").click({ modifiers: ["Shift"] });
    assert.deepEqual(await status(), ["7 items", "2 selected"]);
  });

  test("a press on empty list space, or Escape, empties the selection; Ctrl+A selects all shown", async () => {
    await row(page, "src").click();
    await page.mouse.click(700, 700);
    assert.deepEqual(await selectedNames(page), []);
    await page.fill("#filter", "txt");
    await page.focus("#list");
    await page.keyboard.press("Control+a");
    assert.deepEqual(await selectedNames(page), ["file2.txt", "file10.txt"]);
    await page.keyboard.press("Escape");
    assert.deepEqual(await selectedNames(page), []);
  });

  test("a right click on a selected row keeps the selection", async () => {
    await row(page, "src").click();
    await row(page, "docs").click({ modifiers: ["Shift"] });
    await row(page, "src").click({ button: "right" });
    assert.deepEqual(await selectedNames(page), ["docs", "src"]);
    // The context menu is open now; a press on the empty sidebar closes it.
    await page.mouse.click(5, 790);
    await row(page, "zeta.log").click({ button: "right" });
    assert.deepEqual(await selectedNames(page), ["zeta.log"]);
  });

  test("the selection survives a reload of the same folder", async () => {
    await row(page, "Readme").click();
    await page.keyboard.press("F5");
    await at(page, "list");
    assert.deepEqual(await selectedNames(page), ["Readme"]);
  });

  test("Enter opens the one selected folder", async () => {
    await row(page, "src").click();
    await page.keyboard.press("Enter");
    await at(page, "src");
  });
});

test("keys suppress the web view's default where they act, except those that keep it on purpose", async () => {
  await row(page, "src").click();
  // None of these opens the palette or a dialog, which would take the keys after it.
  const prevented = await page.evaluate(() =>
    [
      ["Ctrl+v", "v", true, false],
      ["Ctrl+c", "c", true, false],
      ["Ctrl+x", "x", true, false],
      ["Escape", "Escape", false, false],
      ["F5", "F5", false, false],
      ["Ctrl+a", "a", true, false],
      ["Ctrl+f", "f", true, false],
    ].map(([name, key, ctrlKey, shiftKey]) => {
      const event = new KeyboardEvent("keydown", { key, ctrlKey, shiftKey, bubbles: true, cancelable: true });
      document.getElementById("list").dispatchEvent(event);
      return `${name}: ${event.defaultPrevented ? "suppressed" : "kept"}`;
    }),
  );
  // Copy and cut of the selected files keep the web view's own copy away:
  // with no text selected it would take the desktop clipboard and empty it.
  assert.deepEqual(prevented, [
    "Ctrl+v: suppressed",
    "Ctrl+c: suppressed",
    "Ctrl+x: suppressed",
    "Escape: kept",
    "F5: suppressed",
    "Ctrl+a: suppressed",
    "Ctrl+f: suppressed",
  ]);
  await at(page, "list");
  assert.deepEqual(await selectedNames(page), ["docs", "src", "file2.txt", "file10.txt", "Readme", "readme.md", "zeta.log"]);
  assert.equal(await page.evaluate(() => document.activeElement.id), "filter");
});

test("the cells: type texts, sizes, muted columns", async () => {
  const cells = await page.$$eval("#rows .row", (rows) =>
    rows.map((r) => [...r.querySelectorAll(".c")].map((c) => c.textContent).filter((_, i) => i !== 2)),
  );
  assert.deepEqual(cells, [
    ["docs", "", "Folder", ""],
    ["src", "", "Folder", ""],
    ["file2.txt", "", "TXT file", "10 B"],
    ["file10.txt", "", "TXT file", "30 B"],
    ["Readme", "", "File", "20 B"],
    ["readme.md", "", "MD file", "20 B"],
    ["zeta.log", "", "LOG file", "1023 B"],
  ]);
  assert.match(await row(page, "file2.txt").locator(".md").textContent(), /^Today \d\d:\d\d/);
});
