// The real page on the Windows core: quarn-devhost.exe (cross-built with
// mingw-w64) under Wine, driven in Chromium as the Linux browser suite
// drives the Linux one. `./dev test-windows` runs this file with the Wine
// prefix and wineserver it made (WINEPREFIX) and the Windows build
// (QUARN_WINDOWS_BUILD); the files live in a scratch folder of the prefix's
// profile, and the outside programs are the Windows suite's stand-in, which
// logs each start.
import assert from "node:assert/strict";
import { access, chmod, copyFile, mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { at, drawn, launchChromium, openQuarn, row, rowNames, selectedNames, settled, startDevhost, within } from "../e2e/harness.mjs";

const prefix = process.env.WINEPREFIX;
const build = process.env.QUARN_WINDOWS_BUILD;
if (!prefix || !build) throw new Error("run by ./dev test-windows, which sets WINEPREFIX and QUARN_WINDOWS_BUILD");
const driveC = path.join(prefix, "drive_c");
const profile = path.join(driveC, "users", os.userInfo().username);

/** The Windows path of a file under the prefix's drive C:. */
const windowsPath = (unix) => "C:\\" + path.relative(driveC, unix).split(path.sep).join("\\");
const exists = (p) => access(p).then(() => true, () => false);

let scratch, bin, log, host, browser, page;

before(async () => {
  scratch = await mkdtemp(path.join(profile, "quarn-page-"));
  for (const name of ["dst", "one", path.join("deep", "a", "b")]) await mkdir(path.join(scratch, name), { recursive: true });
  for (const [name, text] of Object.entries({
    "a.txt": "a",
    "b.txt": "b",
    "doomed.txt": "bye",
    "archive.tar.gz": "tgz",
    "notes.txt": "hello from Windows",
    [path.join("deep", "a", "b", "zz-needle.txt")]: "found",
  })) {
    await writeFile(path.join(scratch, name), text);
  }
  // The program with File Explorer's stand-in beside it: a program's own
  // folder is searched before the system's, where Wine's explorer.exe is.
  // The terminal and the editor's launcher are found on the PATH.
  bin = await mkdtemp(path.join(driveC, "quarn-bin-"));
  log = path.join(bin, "starts.log");
  await copyFile(path.join(build, "quarn-devhost.exe"), path.join(bin, "quarn-devhost.exe"));
  for (const name of ["explorer.exe", "wt.exe"]) await copyFile(path.join(build, "tests/windows/quarn_standin.exe"), path.join(bin, name));
  await writeFile(path.join(bin, "code.cmd"), '@echo off\r\n>>"%QUARN_STANDIN_LOG%" echo code\t%~1\t%~2\r\n');
  await chmod(path.join(bin, "quarn-devhost.exe"), 0o755);
  host = await startDevhost({
    command: ["wine", path.join(bin, "quarn-devhost.exe")],
    env: { WINEPATH: windowsPath(bin), QUARN_STANDIN_LOG: windowsPath(log) },
  });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  if (host) await within(host.stop(), 30_000, "the dev host under Wine did not end");
  await rm(scratch, { recursive: true, force: true });
  await rm(bin, { recursive: true, force: true });
});

beforeEach(async () => {
  await page?.close();
  page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: windowsPath(scratch) } } });
  await at(page, path.basename(scratch));
});

/** The stand-ins' log: one start a line, its name and then its arguments. */
async function starts(count) {
  const read = async () =>
    (await readFile(log, "utf8").catch(() => ""))
      .split(/\r?\n/)
      .filter(Boolean)
      .map((line) => line.split("\t"));
  for (let waited = 0; waited < 30_000; waited += 200) {
    const lines = await read();
    if (lines.length >= count) return lines;
    await new Promise((done) => setTimeout(done, 200));
  }
  return read();
}

async function dialog() {
  await drawn(page);
  return page.evaluate(() => ({
    open: !document.getElementById("modal").classList.contains("hidden"),
    title: document.querySelector("#dlg h2")?.textContent,
    text: document.querySelector("#dlg p")?.textContent ?? null,
    ok: document.getElementById("dlgOk")?.textContent,
  }));
}

const sidebarLabels = async () => {
  await drawn(page);
  return page.$$eval("#side .si .lb", (labels) => labels.map((l) => l.textContent));
};

test("the page learns it runs on Windows", async () => {
  assert.equal(await page.evaluate(() => window.__quarn.platform), "windows");
  assert.deepEqual(page.errors, []);
});

test("the home listing is the profile folder, with the scratch folder in it", async () => {
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await at(page, os.userInfo().username);
  const names = await rowNames(page);
  for (const name of [path.basename(scratch), "Desktop", "Documents"]) assert.ok(names.includes(name), names.join(" | "));
});

test("the sidebar lists the drives, and a drive opens", async () => {
  const labels = await sidebarLabels();
  for (const drive of ["C:", "Z:"]) assert.ok(labels.includes(drive), labels.join(" | "));
  await page.locator("#side .si", { has: page.locator(".lb", { hasText: /^C:$/ }) }).click();
  await at(page, "C:");
  const names = await rowNames(page);
  for (const name of ["users", "windows"]) assert.ok(names.includes(name), names.join(" | "));
});

test("a drive linked while the system runs is listed", {
  skip: "Wine: its wineserver reads the drive letters once, when it starts, and ./dev links Q: after that",
}, async () => {
  const labels = await sidebarLabels();
  assert.ok(labels.includes(process.env.QUARN_TEST_SECOND_DRIVE.replace(/\\$/, "")), labels.join(" | "));
});

test("C:\\windows opens from the location bar", async () => {
  await page.keyboard.press("Control+l");
  await page.keyboard.type("C:\\windows");
  await page.keyboard.press("Enter");
  await at(page, "windows");
  const names = await rowNames(page);
  assert.ok(names.includes("system32"), names.join(" | "));
});

test("a palette search finds a file deep in the scratch folder and reveals it", async () => {
  await page.keyboard.press("Control+k");
  await page.keyboard.type("zz-needle");
  await page.waitForFunction(() => document.querySelector("#palList .msg")?.textContent.includes("matches"));
  const hit = await page.$$eval("#palList .p", (details) => details.map((d) => d.textContent));
  assert.ok(hit.includes(windowsPath(path.join(scratch, "deep", "a", "b", "zz-needle.txt"))), hit.join(" | "));
  await page.keyboard.press("Enter");
  await at(page, "b");
  assert.deepEqual(await selectedNames(page), ["zz-needle.txt"]);
});

test("new folder, then rename", async () => {
  await page.locator("#list").focus();
  await page.keyboard.press("Control+Shift+N");
  assert.equal((await dialog()).title, "New folder");
  await page.keyboard.type("made here");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => [...document.querySelectorAll("#rows .row.sel .t")].some((t) => t.textContent === "made here"));
  assert.equal(await exists(path.join(scratch, "made here")), true);

  await row(page, "archive.tar.gz").click();
  await page.keyboard.press("F2");
  assert.equal((await dialog()).title, "Rename");
  await page.keyboard.type("bundle.tar");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => [...document.querySelectorAll("#rows .row.sel .t")].some((t) => t.textContent === "bundle.tar.gz"));
  assert.equal(await exists(path.join(scratch, "bundle.tar.gz")), true);
  assert.equal(await exists(path.join(scratch, "archive.tar.gz")), false);
});

describe("a rename to a name Windows refuses says why and leaves the file", () => {
  const cases = [
    // The nine characters Windows never allows in a name are refused before the system is asked.
    ["what?.txt", /^A name can't contain \\ \/ : \* \? " < > \|$/],
    // A device name is passed on, and the system's refusal comes back as one sentence.
    ["con.txt", /^Can't rename C:\\.*\\a\.txt: .+ \(os error \d+\)$/],
  ];
  for (const [name, message] of cases) {
    test(name, async () => {
      await row(page, "a.txt").click();
      await page.keyboard.press("F2");
      await page.keyboard.press("Control+a");
      await page.keyboard.type(name);
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("toast").textContent !== "");
      assert.match(await page.locator("#toast").textContent(), message);
      assert.equal(await exists(path.join(scratch, "a.txt")), true);
      assert.equal(await exists(path.join(scratch, name)), false);
    });
  }
});

test("copy and paste into another folder", async () => {
  await row(page, "b.txt").click();
  await page.keyboard.press("Control+c");
  await row(page, "dst").dblclick();
  await at(page, "dst");
  await page.locator("#list").focus();
  await page.keyboard.press("Control+v");
  await page.waitForFunction(() => [...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "b.txt"));
  await settled(page);
  assert.deepEqual(await rowNames(page), ["b.txt"]);
  assert.equal(await readFile(path.join(scratch, "dst", "b.txt"), "utf8"), "b");
  assert.equal(await exists(path.join(scratch, "b.txt")), true);
});

test("Move to Recycle Bin: the Windows wording, and the file goes to the Recycle Bin", async () => {
  await row(page, "doomed.txt").click({ button: "right" });
  await page.locator("#menu button").first().waitFor();
  await drawn(page);
  const items = await page.$$eval("#menu > *", (nodes) => nodes.map((n) => n.textContent));
  assert.ok(items.some((t) => t.startsWith("Move to Recycle Bin")), items.join(" | "));
  assert.ok(items.some((t) => t.startsWith("Show in File Explorer")), items.join(" | "));
  await page.keyboard.press("Escape");
  await row(page, "doomed.txt").click();
  await page.keyboard.press("Delete");
  assert.deepEqual(await dialog(), {
    open: true,
    title: 'Move "doomed.txt" to the Recycle Bin?',
    text: "You can restore from the Recycle Bin.",
    ok: "Move to Recycle Bin",
  });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => ![...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "doomed.txt"));
  await settled(page);
  assert.equal(await exists(path.join(scratch, "doomed.txt")), false);
  // Wine's Recycle Bin is the freedesktop.org trash of HOME.
  const trash = path.join(os.homedir(), ".local/share/Trash/files");
  assert.ok((await readdir(trash)).includes("doomed.txt"));
});

test("the live view: a file another program makes and removes comes and goes without F5", async () => {
  const shown = (name) => page.evaluate((n) => [...document.querySelectorAll("#rows .t")].some((t) => t.textContent === n), name);
  assert.equal(await shown("from outside.txt"), false);
  await writeFile(path.join(scratch, "from outside.txt"), "made by node");
  await page
    .waitForFunction(() => [...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "from outside.txt"))
    .catch(async (error) => {
      // What the page said of its watch, if anything, names the cause.
      const said = await page.evaluate(() => [document.getElementById("toast").textContent, document.getElementById("status").textContent]);
      throw new Error(`${error.message}; the page said: ${said.join(" / ")}`);
    });
  await rm(path.join(scratch, "from outside.txt"));
  await page.waitForFunction(() => ![...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "from outside.txt"));
});

describe("the openers, through the stand-ins", () => {
  const buttons = () => page.$$eval("#preview .pvbtns button", (b) => b.map((x) => x.textContent));
  const press = (label) => page.locator("#preview .pvbtns button", { hasText: new RegExp(`^${label}$`) }).click();

  test("the pane's buttons start File Explorer, the editor and the terminal on the file", async () => {
    await row(page, "notes.txt").click();
    await page.locator("#preview pre.pvtext").waitFor();
    const labels = await buttons();
    assert.equal(labels[0], "Open");
    assert.equal(labels.at(-1), "Show in Explorer");
    const file = windowsPath(path.join(scratch, "notes.txt"));
    const expected = [
      ["Show in Explorer", ["explorer", "/select," + file]],
      ["Open", ["explorer", file]],
      // The editor's launcher, then the terminal, as the openers list them.
      [labels[1], ["code", "--", file]],
      [labels[2], ["wt", "-d", windowsPath(scratch)]],
    ];
    const before = (await starts(0)).length;
    for (const [i, [label, start]] of expected.entries()) {
      await press(label);
      const lines = await starts(before + i + 1);
      assert.deepEqual(lines[before + i], start, label);
    }
    assert.deepEqual(page.errors, []);
  });
});
