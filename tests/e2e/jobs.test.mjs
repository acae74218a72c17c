// Long work as jobs and Undo, against the real core: a copy of a big file
// shows its bar and count while the window stays usable, and Cancel stops
// it with the count sentence and no torn file; a trash is undone with the
// notice's Undo and with Ctrl+Z (restored from the fixture home's Trash),
// and so are a move by drop, a rename and a new folder; a paste that had to
// choose a free name says it.
import assert from "node:assert/strict";
import { access, open, readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { beforeEach, test } from "node:test";
import { at, drawn, openQuarn, pageSuite, row, rowNames, settled } from "./harness.mjs";

const suite = pageSuite(
  {
    home: {
      files: {
        "big.bin": "",
        "notes.txt": "notes",
        "old name.txt": "renamed back",
        "report.pdf": "pdf",
        "gone.txt": "restore me",
        "bye.txt": "by key",
        "mover.txt": "moved",
        target: { "report.pdf": "other" },
        dst: {},
        folder: { "inside.txt": "inside" },
      },
    },
  },
  {
    // Each 8 MiB of a copy takes at least 100 ms: the big copy below lasts
    // long enough to be stopped on any disk.
    env: { QUARN_TEST_COPY_PAUSE_MS: "100" },
    open: async ({ browser, host, home }) => {
      const page = await openQuarn(browser, host, {
        storage: { lastLoc: { kind: "local", path: path.join(home, "files") }, hidden: true },
      });
      await at(page, "files");
      return page;
    },
  },
);
let page;
let files;
beforeEach(() => {
  page = suite.page;
  files = path.join(suite.home, "files");
});

const exists = (p) => access(p).then(() => true, () => false);
const toastIs = (text) => page.waitForFunction((t) => document.querySelector("#toast").firstChild?.textContent === t, text);

test("a long copy shows its bar, the window stays usable, and Cancel stops it with the count", async () => {
  // Real data, written once: every chunk of the copy is really copied.
  const big = await open(path.join(files, "big.bin"), "w");
  const block = Buffer.alloc(64 << 20, 120);
  for (let i = 0; i < 24; i++) await big.write(block);
  await big.close();

  await row(page, "big.bin").click();
  await page.keyboard.press("Control+c");
  await row(page, "dst").dblclick();
  await at(page, "dst");
  await page.locator("#list").focus();
  await page.keyboard.press("Control+v");
  await page.waitForSelector("#jobs .job", { timeout: 5000 });
  assert.match(await page.locator("#jobs .job-text").textContent(), /^Copying 0 of 1 items · .* of 1\.5 GB · big\.bin$/);

  // Meanwhile the window answers: back to the parent, and a preview.
  await page.keyboard.press("Backspace");
  await at(page, "files");
  await row(page, "notes.txt").click();
  await page.waitForFunction(() => document.getElementById("preview").textContent.includes("notes"));
  assert.equal(await page.locator("#jobs .job").count(), 1);

  await page.locator("#jobs .job-cancel").focus();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("toast").textContent === "Copied 0 of 1 items; cancelled");
  await page.waitForFunction(() => document.getElementById("jobs").classList.contains("hidden"));
  assert.deepEqual(await readdir(path.join(files, "dst")), []);
  assert.equal(await exists(path.join(files, "big.bin")), true);
});

test("a trash is undone with the notice's Undo button", async () => {
  await row(page, "gone.txt").click();
  await page.keyboard.press("Delete");
  await page.keyboard.press("Enter");
  await toastIs("Moved 1 item(s) to the trash");
  assert.equal(await exists(path.join(files, "gone.txt")), false);
  await page.locator("#toast .toast-btn").click();
  await toastIs("Restored 1 item(s) from the trash");
  await page.waitForFunction(() => [...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "gone.txt"));
  assert.equal(await readFile(path.join(files, "gone.txt"), "utf8"), "restore me");
  assert.deepEqual(await readdir(path.join(suite.home, ".local/share/Trash/info")), []);
});

test("a trash is undone with Ctrl+Z", async () => {
  await row(page, "bye.txt").click();
  await page.keyboard.press("Delete");
  await page.keyboard.press("Enter");
  await toastIs("Moved 1 item(s) to the trash");
  await settled(page);
  await page.locator("#list").focus();
  await page.keyboard.press("Control+z");
  await toastIs("Restored 1 item(s) from the trash");
  assert.equal(await readFile(path.join(files, "bye.txt"), "utf8"), "by key");
});

test("a rename and a new folder are undone, last first", async () => {
  await row(page, "old name.txt").click();
  await page.keyboard.press("F2");
  await page.keyboard.press("Control+a");
  await page.keyboard.type("new name.txt");
  await page.keyboard.press("Enter");
  await toastIs("Renamed to 'new name.txt'");
  await settled(page);
  await page.locator("#list").focus();
  await page.keyboard.press("Control+Shift+N");
  await page.keyboard.type("fresh");
  await page.keyboard.press("Enter");
  await toastIs("Created 'fresh'");
  assert.equal(await exists(path.join(files, "fresh")), true);
  await settled(page);

  await page.locator("#list").focus();
  await page.keyboard.press("Control+z");
  await toastIs("Removed 'fresh'");
  assert.equal(await exists(path.join(files, "fresh")), false);
  await settled(page);
  await page.locator("#list").focus();
  await page.keyboard.press("Control+z");
  await toastIs("Renamed back to 'old name.txt'");
  assert.equal(await readFile(path.join(files, "old name.txt"), "utf8"), "renamed back");
});

test("a move by drop is undone", async () => {
  const source = await row(page, "mover.txt").boundingBox();
  const target = await row(page, "dst").boundingBox();
  await page.mouse.move(source.x + 40, source.y + source.height / 2);
  await page.mouse.down();
  await page.mouse.move(source.x + 60, source.y + source.height / 2 + 5, { steps: 3 });
  await page.mouse.move(target.x + 40, target.y + target.height / 2, { steps: 5 });
  await page.mouse.up();
  await toastIs("Moved 1 item(s) to dst");
  assert.equal(await exists(path.join(files, "dst", "mover.txt")), true);
  await page.locator("#toast .toast-btn").click();
  await toastIs("Moved 1 item(s) back");
  assert.equal(await readFile(path.join(files, "mover.txt"), "utf8"), "moved");
  assert.equal(await exists(path.join(files, "dst", "mover.txt")), false);
});

test("a paste that takes a free name says so", async () => {
  await row(page, "report.pdf").click();
  await page.keyboard.press("Control+c");
  await row(page, "target").dblclick();
  await at(page, "target");
  await page.locator("#list").focus();
  await page.keyboard.press("Control+v");
  await toastIs("Pasted as 'report (2).pdf'");
  await settled(page);
  assert.deepEqual(await rowNames(page), ["report (2).pdf", "report.pdf"]);
  await drawn(page);
});
