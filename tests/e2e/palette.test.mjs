// The command palette against the real core: jump targets from the frecency
// table, command mode, a file search that reveals a hit deep in the tree,
// Ctrl+Enter on a hit, one search per pause in typing, stale replies
// dropped, and the keys that open it.
import assert from "node:assert/strict";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { at, drawn, openQuarn, pageSuite, row, selectedNames } from "./harness.mjs";

const filler = Object.fromEntries(Array.from({ length: 60 }, (_, i) => [`f${String(i).padStart(3, "0")}.txt`, "x"]));
const suite = pageSuite(
  {
    home: {
      proj: {
        src: { "main.rs": "fn main() {}", "lib.rs": "" },
        deep: { a: { b: { c: { ...filler, "zz-needle.txt": "found" } } } },
        node_modules: { "needle-in-deps.txt": "skipped" },
      },
      notes: {},
      quarry: {},
    },
  },
  {
    open: async ({ browser, host, home }) => {
      const now = Date.now() / 1000;
      const page = await openQuarn(browser, host, {
        storage: {
          lastLoc: { kind: "local", path: path.join(home, "proj") },
          frecency: {
            [path.join(home, "notes")]: { n: 1, t: now - 3600 * 300 },
            [path.join(home, "quarry")]: { n: 5, t: now - 60 },
            [path.join(home, "proj")]: { n: 2, t: now - 60 },
          },
          workspaces: { Tools: [path.join(home, "quarry")] },
        },
      });
      await at(page, "proj");
      return page;
    },
  },
);
let page;
let home;
beforeEach(() => {
  ({ page, home } = suite);
});

/** The palette's list as text: headings as "## X", items as "label | detail" with the marked text in [ ]. */
async function paletteList() {
  await drawn(page);
  return page.$$eval("#palList > *", (nodes) =>
    nodes.map((n) => {
      if (n.classList.contains("sec")) return `## ${n.textContent}`;
      if (n.classList.contains("msg")) return `(${n.textContent})`;
      // The label is isolated in a <bdi>; its marks are the found text.
      const lb = n.querySelector(".lb");
      const label = [...(lb.querySelector(":scope > bdi") ?? lb).childNodes].map((c) => (c.nodeName === "MARK" ? `[${c.textContent}]` : c.textContent)).join("");
      return `${n.classList.contains("on") ? "> " : ""}${n.querySelector(".ic").textContent} ${label} | ${n.querySelector(".p").textContent}`;
    }),
  );
}

function searches() {
  const sent = [];
  page.on("request", (request) => {
    if (!request.url().includes("/__quarn/invoke")) return;
    const body = JSON.parse(request.postData());
    if (body.cmd === "search") sent.push(body.args.query);
  });
  return sent;
}

const paletteOpen = () => page.evaluate(() => !document.getElementById("palette").classList.contains("hidden"));

describe("opening", () => {
  test("Ctrl+K opens it empty with the jump targets by weight and the hint", async () => {
    await page.keyboard.press("Control+k");
    assert.equal(await paletteOpen(), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), "palInput");
    assert.deepEqual(await paletteList(), [
      "## Jump to",
      `> ↪ quarry | ${path.join(home, "quarry")}`,
      `↪ proj | ${path.join(home, "proj")}`,
      `↪ notes | ${path.join(home, "notes")}`,
      "(Type to search this folder and everything under it. Start with > for commands.)",
    ]);
    await page.mouse.click(10, 790);
    assert.equal(await paletteOpen(), false);
  });

  test("a letter typed in the list opens it with that letter; in the filter box it does not", async () => {
    await page.locator("#filter").focus();
    await page.keyboard.type("q");
    assert.equal(await paletteOpen(), false);
    assert.equal(await page.locator("#filter").inputValue(), "q");
    await page.keyboard.press("Escape");
    await page.locator("#list").focus();
    await page.keyboard.type("q");
    assert.equal(await paletteOpen(), true);
    assert.equal(await page.locator("#palInput").inputValue(), "q");
  });

  test("a workspace project and a jump target lead to their folder", async () => {
    await page.keyboard.press("Control+p");
    await page.keyboard.type("quar");
    const list = await paletteList();
    assert.deepEqual(list.slice(0, 4), [
      "## Workspace projects",
      `> ▤ [quar]ry | Tools · ${path.join(home, "quarry")}`,
      "## Jump to",
      `↪ [quar]ry | ${path.join(home, "quarry")}`,
    ]);
    await page.keyboard.press("ArrowDown");
    assert.equal((await paletteList())[3].startsWith("> "), true);
    await page.keyboard.press("Enter");
    await at(page, "quarry");
    assert.equal(await paletteOpen(), false);
  });
});

describe("command mode", () => {
  test("Ctrl+Shift+P starts with >; sort marks Sort, grp matches unmarked and runs", async () => {
    await page.keyboard.press("Control+Shift+P");
    assert.equal(await page.locator("#palInput").inputValue(), "> ");
    await page.keyboard.type("sort");
    // The openers this machine has may match as scattered letters (Open this folder in Terminal).
    const list = (await paletteList()).map((l) => l.replace(/^> /, ""));
    assert.deepEqual(
      list.filter((l) => !l.startsWith("› Open this folder in ")),
      ["## Commands", "› [Sort] by modified (newest first) | ", "› [Sort] by name | ", "› [Sort] by size (largest first) | "],
    );
    await page.locator("#palInput").fill(">grp");
    assert.deepEqual(await paletteList(), ["## Commands", "> › Group by date | "]);
    await page.keyboard.press("Enter");
    await drawn(page);
    assert.equal(await page.locator("#groupDate").isChecked(), true);
  });
});

describe("file search", () => {
  test("finds a file deep in the tree and reveals it selected in its folder", async () => {
    await page.keyboard.press("Control+k");
    // Whole words the fixture's random folder name cannot hold as scattered
    // letters (it has no "-" after its "z"s), so no folder to jump to matches.
    await page.keyboard.type("zz-needle");
    await page.waitForFunction(() => document.querySelector("#palList .msg")?.textContent.includes("matches"));
    const list = await paletteList();
    assert.deepEqual(list.slice(0, 2), ["## Files", `> · [zz-needle].txt | ${path.join(home, "proj/deep/a/b/c/zz-needle.txt")}`]);
    assert.match(list.at(-1), /^\(1 matches · \d+ items scanned in \d+ ms · skips node_modules, \.git, target\)$/);
    await page.keyboard.press("Enter");
    await at(page, "c");
    assert.deepEqual(await selectedNames(page), ["zz-needle.txt"]);
    const shown = await page.evaluate(() => {
      const r = document.querySelector("#rows .row.sel").getBoundingClientRect();
      const l = document.getElementById("list").getBoundingClientRect();
      // clientHeight is a whole number of pixels; the box may be a fraction shorter.
      return r.top >= l.top - 1 && r.bottom <= l.bottom + 1;
    });
    assert.equal(shown, true);
  });

  test("Ctrl+Enter on a hit opens it in the primary opener instead", async () => {
    const calls = [];
    page.on("request", (request) => {
      if (request.url().includes("/__quarn/invoke")) calls.push(JSON.parse(request.postData()));
    });
    await page.keyboard.press("Control+k");
    await page.keyboard.type("main.rs");
    await page.waitForFunction(() => document.querySelector("#palList .msg")?.textContent.includes("matches"));
    await page.keyboard.press("Control+Enter");
    await page.waitForFunction(() => !document.getElementById("toast").classList.contains("hidden"));
    const primary = await page.evaluate(() => window.__quarn.invoke("openers", {}).then((o) => o[0]?.id ?? "vscode"));
    const opened = calls.filter((c) => c.cmd === "open_in");
    assert.deepEqual(opened.map((c) => c.args), [{ target: primary, path: path.join(home, "proj/src/main.rs") }]);
    assert.equal((await page.$$eval("#crumbs .crumb", (c) => c.map((x) => x.textContent))).at(-1), "proj");
  });

  test("typing quickly sends one search, 140 ms after the last key", async () => {
    const sent = searches();
    await page.keyboard.press("Control+k");
    // The keys arrive within one task, as fast typing does: on a loaded
    // machine keys sent one by one from here can come further apart than the
    // delay, and each would then rightly send its own search.
    await page.evaluate(async () => {
      const box = document.getElementById("palInput");
      for (const ch of "needle.txt") {
        box.value += ch;
        box.dispatchEvent(new Event("input", { bubbles: true }));
      }
      await new Promise((done) => setTimeout(done, 100));
    });
    assert.deepEqual(sent, [], "no search within 100 ms of the last key");
    await page.waitForFunction(() => document.querySelector("#palList .msg")?.textContent.includes("matches"));
    await page.waitForTimeout(400);
    assert.deepEqual(sent, ["needle.txt"]);
  });

  test("a reply that comes back after further typing is never drawn", async () => {
    const sent = searches();
    // The first search's reply is held back until the second one is drawn.
    let releaseFirst;
    const firstHeld = new Promise((resolve) => (releaseFirst = resolve));
    await page.route("**/__quarn/invoke", async (route) => {
      const body = JSON.parse(route.request().postData());
      if (body.cmd === "search" && body.args.query === "main") await firstHeld;
      return route.continue();
    });
    await page.keyboard.press("Control+k");
    await page.keyboard.type("main");
    await page.waitForTimeout(300);
    await page.keyboard.type("x");
    await page.locator("#palInput").fill("needle");
    await page.waitForFunction(() => document.querySelector("#palList .msg")?.textContent.includes("matches"));
    releaseFirst();
    await page.waitForTimeout(500);
    const list = await paletteList();
    assert.deepEqual(list.filter((l) => l.includes("main.rs")), []);
    assert.ok(list.some((l) => l.includes("zz-[needle].txt")));
    assert.deepEqual(sent[0], "main");
    assert.equal(sent.at(-1), "needle");
    await page.unroute("**/__quarn/invoke");
  });
});
