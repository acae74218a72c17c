// The live view in Chromium through the dev host's event stream: another
// program (node's fs here) makes, removes and renames files in the folder
// shown, and the rows follow within 2 s without F5, keeping the selection,
// the scroll position and the preview; a selected entry that goes leaves
// the selection and the preview; a commit made by a shell turns a listed
// repository clean; and the event stream is behind the same door as the
// commands.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { renameSync, unlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { makeRepo } from "./gitrepos.mjs";
import { at, drawn, openQuarn, pageSuite, row, selectedNames } from "./harness.mjs";

const many = Object.fromEntries(Array.from({ length: 80 }, (_, i) => [`n-${String(i).padStart(2, "0")}.txt`, `text of ${i}`]));

let made = false;
const suite = pageSuite(
  { home: { shown: many, few: { "one.txt": "1" }, repos: {} } },
  {
    open: async ({ browser, host, home }) => {
      if (!made) {
        made = true;
        makeRepo(path.join(home, "repos", "app"), { dirty: 2 });
      }
      const page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: path.join(home, "shown") } } });
      await at(page, "shown");
      return page;
    },
  },
);

let page;
let previews;
beforeEach(() => {
  ({ page } = suite);
  previews = [];
  page.on("request", (r) => {
    if (!r.url().includes("/__quarn/invoke")) return;
    const body = JSON.parse(r.postData() ?? "{}");
    if (body.cmd === "preview_text") previews.push(path.basename(body.args.path));
  });
});

const shown = (name) => path.join(suite.home, "shown", name);
/** Scrolls the list so the row at `index` is drawn (the rows are virtual). */
const scrollToRow = (index) =>
  page.locator("#list").evaluate((list, i) => {
    const height = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--row"));
    list.scrollTop = Math.max(0, (i - 5) * height);
  }, index);
async function goTo(folder) {
  await page.keyboard.press("Control+L");
  await page.keyboard.insertText(path.join(suite.home, folder));
  await page.keyboard.press("Enter");
  await at(page, folder);
}
const status = () => page.locator("#status").textContent();
const scrollTop = () => page.locator("#list").evaluate((list) => list.scrollTop);
const previewTitle = () => page.locator("#preview .pvtitle").textContent().catch(() => null);
/** Waits (at most 2 s) until the status bar counts `count` items. */
const counts = (count) =>
  page.waitForFunction((c) => new RegExp(`(^|\\D)${c} items?(?![a-z])`).test(document.getElementById("status").textContent), count, {
    timeout: 2000,
  });

describe("the shown folder follows the disk", () => {
  test("rows appear and leave without F5; the selection, the scroll position and the preview stay", async () => {
    await scrollToRow(40);
    await row(page, "n-40.txt").click();
    await page.locator("#preview pre.pvtext").waitFor();
    const top = await scrollTop();
    assert.ok(top > 0, "the list was not scrolled to reach n-40.txt");
    assert.match(await status(), /80 items/);

    writeFileSync(shown("a-new.txt"), "new");
    writeFileSync(shown("b-new.txt"), "new too");
    unlinkSync(shown("n-01.txt"));
    renameSync(shown("n-02.txt"), shown("z-renamed.txt"));
    await counts(81);
    await drawn(page);

    assert.equal(await scrollTop(), top);
    assert.deepEqual(await selectedNames(page), ["n-40.txt"]);
    assert.equal(await previewTitle(), "n-40.txt");
    assert.equal(await page.locator("#preview pre.pvtext").textContent(), "text of 40");
    assert.deepEqual(previews, ["n-40.txt"], "the preview was fetched again");

    await page.locator("#list").evaluate((list) => (list.scrollTop = 0));
    await row(page, "a-new.txt").waitFor();
    assert.equal(await row(page, "n-01.txt").count(), 0);
    assert.equal(await row(page, "n-02.txt").count(), 0);
    await page.locator("#list").evaluate((list) => (list.scrollTop = list.scrollHeight));
    await row(page, "z-renamed.txt").waitFor();
    assert.deepEqual(page.errors, []);
  });

  test("a selected entry removed by another program leaves the selection and the preview", async () => {
    await row(page, "n-10.txt").click();
    await page.locator("#preview pre.pvtext").waitFor();
    const before = Number((await status()).match(/(\d+) items?/)[1]);
    unlinkSync(shown("n-10.txt"));
    await counts(before - 1);
    await drawn(page);
    assert.equal(await row(page, "n-10.txt").count(), 0);
    assert.deepEqual(await selectedNames(page), []);
    assert.notEqual(await previewTitle(), "n-10.txt");
    assert.equal(await page.locator("#preview pre.pvtext").count(), 0);
  });

  test("a folder being filled shows its entries as they arrive, not only at the end", async () => {
    await goTo("few");
    const counted = [];
    const watching = setInterval(async () => {
      const m = (await status().catch(() => "")).match(/(\d+) items?/);
      if (m) counted.push(Number(m[1]));
    }, 100);
    try {
      // A slow copy: one file every 100 ms for 3 s.
      for (let i = 0; i < 30; i++) {
        writeFileSync(path.join(suite.home, "few", `copy-${String(i).padStart(2, "0")}`), "x".repeat(1000));
        await new Promise((r) => setTimeout(r, 100));
      }
      const whileCopying = [...counted];
      await counts(31);
      const between = whileCopying.filter((n) => n > 1 && n < 31);
      assert.ok(new Set(between).size >= 3, `the rows came only at the end: ${whileCopying}`);
    } finally {
      clearInterval(watching);
      for (let i = 0; i < 30; i++) unlinkSync(path.join(suite.home, "few", `copy-${String(i).padStart(2, "0")}`));
    }
    await counts(1);
  });

  test("a hostile name made by another program shows as it is", async () => {
    await goTo("few");
    const name = `<img src=x onerror=alert(1)> "q" & 'a'.txt`;
    const file = path.join(suite.home, "few", name);
    writeFileSync(file, "x");
    await counts(2);
    await row(page, name).waitFor();
    unlinkSync(file);
    await counts(1);
    assert.equal(await row(page, name).count(), 0);
    assert.deepEqual(page.errors, []);
  });
});

describe("git state", () => {
  test("a commit made by a shell in a listed repository turns it clean", async () => {
    await goTo("repos");
    await row(page, "app").click();
    const tree = page.locator("#pvkv > span", { hasText: /uncommitted|clean/ });
    await page.waitForFunction(() => document.getElementById("pvkv")?.textContent.includes("2 uncommitted"));
    const repo = path.join(suite.home, "repos", "app");
    const git = (...args) =>
      execFileSync("git", ["-c", "user.name=T", "-c", "user.email=t@example.org", "-c", "commit.gpgsign=false", ...args], {
        cwd: repo,
        env: { ...process.env, GIT_CONFIG_NOSYSTEM: "1", GIT_CONFIG_GLOBAL: "/dev/null" },
      });
    git("add", "-A");
    git("commit", "-q", "-m", "tidy");
    await page.waitForFunction(() => document.getElementById("pvkv")?.textContent.includes("clean"), null, { timeout: 5000 });
    assert.equal(await tree.count(), 1);
  });
});

describe("the system's limit of watches", () => {
  // The host's answer is replaced here: the real limit cannot be lowered
  // for the browser's host (the core suite reaches it in a user namespace).
  test("once reached, the view says once that it refreshes on F5 only", async () => {
    let calls = 0;
    await page.route("**/__quarn/invoke", async (route) => {
      if (JSON.parse(route.request().postData() ?? "{}").cmd !== "watch:set") return route.continue();
      calls++;
      await route.fulfill({ contentType: "application/json", body: '{"ok":{"limit":true}}' });
    });
    const toast = page.locator("#toast");
    await goTo("few");
    await page.waitForFunction(() => document.getElementById("toast").textContent.includes("refreshes on F5 only"));
    await page.waitForFunction(() => document.getElementById("toast").classList.contains("hidden"), null, { timeout: 10_000 });
    const before = calls;
    await goTo("repos");
    await page.waitForTimeout(500);
    assert.ok(calls > before, "the folders were not named again");
    const shown = !(await toast.getAttribute("class")).includes("hidden") && (await toast.textContent()).includes("F5 only");
    assert.equal(shown, false, "the limit was told twice");
  });
});

describe("the event stream", () => {
  test("is refused without the token and open with it", async () => {
    const url = suite.host.origin + "/__quarn/events";
    const refused = await fetch(url);
    assert.equal(refused.status, 403);
    const wrong = await fetch(url, { headers: { "X-Quarn-Token": "0".repeat(32) } });
    assert.equal(wrong.status, 403);
    const stream = new AbortController();
    const open = await fetch(url, { headers: { "X-Quarn-Token": suite.host.token }, signal: stream.signal });
    assert.equal(open.status, 200);
    assert.match(open.headers.get("content-type"), /^text\/event-stream/);
    stream.abort();
  });

  test("carries a change of the shown folder to a reader with the token", async () => {
    const stream = new AbortController();
    const open = await fetch(suite.host.origin + "/__quarn/events", {
      headers: { "X-Quarn-Token": suite.host.token },
      signal: stream.signal,
    });
    const reader = open.body.getReader();
    const first = new TextDecoder().decode((await reader.read()).value);
    assert.match(first, /^: open/);
    writeFileSync(shown("for-the-stream.txt"), "x");
    let text = "";
    while (!text.includes("data: ")) text += new TextDecoder().decode((await reader.read()).value);
    const event = JSON.parse(text.split("data: ")[1].split("\n")[0]);
    assert.deepEqual(event, { name: "changed", payload: { path: path.join(suite.home, "shown") } });
    stream.abort();
    unlinkSync(shown("for-the-stream.txt"));
  });
});
