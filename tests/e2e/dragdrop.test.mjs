// Drags of several rows, drops from other programs and Open With in Chromium, against
// the real core: a press on a row of a selection drags all of it; a drag
// carries a URI list other programs read; a drop of a URI list (as another
// program's drag carries it; Chromium cannot be handed a drag from outside,
// so the drop event is made with that data) copies, or moves with Shift;
// what is held over the list is marked; and the file's applications, from
// the desktop's registry, open it.
import assert from "node:assert/strict";
import { access, mkdir, readFile, rename, writeFile } from "node:fs/promises";
import path from "node:path";
import { before, beforeEach, describe, test } from "node:test";
import { at, drawn, openQuarn, pageSuite, row, selectedNames, settled } from "./harness.mjs";

const suite = pageSuite(
  {
    home: {
      files: {
        "m1.txt": "1",
        "m2.txt": "2",
        "m3.txt": "3",
        "stay.txt": "s",
        target: {},
        "hostile 'q' \"dq\" $(x) 50% #1.txt": "hostile",
      },
      outside: {
        "dropped one.txt": "one",
        "dropped #2 100%.txt": "two",
        "moved by shift.txt": "shift",
      },
    },
  },
  {
    open: async ({ browser, host, home }) => {
      const page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: path.join(home, "files") } } });
      await at(page, "files");
      return page;
    },
  },
);
let page;
let files;
let outside;
beforeEach(() => {
  page = suite.page;
  files = path.join(suite.home, "files");
  outside = path.join(suite.home, "outside");
});

const exists = (p) => access(p).then(() => true, () => false);
const toast = async () => {
  await drawn(page);
  return page.locator("#toast").textContent();
};
const uri = (p) => "file://" + [...Buffer.from(p)].map((b) => (/[A-Za-z0-9\-._~/]/.test(String.fromCharCode(b)) && b < 0x80 ? String.fromCharCode(b) : "%" + b.toString(16).toUpperCase().padStart(2, "0"))).join("");

/** A real mouse drag from one row to another, through Chromium's own drag and drop. */
async function drag(from, to) {
  const source = await row(page, from).boundingBox();
  const target = await row(page, to).boundingBox();
  await page.mouse.move(source.x + 40, source.y + source.height / 2);
  await page.mouse.down();
  await page.mouse.move(source.x + 60, source.y + source.height / 2 + 5, { steps: 3 });
  await page.mouse.move(target.x + 40, target.y + target.height / 2, { steps: 5 });
  await page.mouse.up();
}

/** A drop of `data` (type → text) on the row `name`, or on the list's empty space, as another program's drag makes it. */
function dropFromOutside(data, { on = null, shift = false } = {}) {
  return page.evaluate(
    ({ data, on, shift }) => {
      const target = on ? [...document.querySelectorAll("#rows .t")].find((t) => t.textContent === on).closest(".row") : document.getElementById("list");
      const transfer = new DataTransfer();
      for (const [type, text] of Object.entries(data)) transfer.setData(type, text);
      const at = target.getBoundingClientRect();
      const init = { bubbles: true, cancelable: true, dataTransfer: transfer, shiftKey: shift, clientX: at.left + 20, clientY: at.bottom - 5 };
      const over = new DragEvent("dragover", init);
      target.dispatchEvent(over);
      const marked = {
        accepted: over.defaultPrevented,
        row: target.closest(".row")?.classList.contains("drop") ?? false,
        list: document.getElementById("list").classList.contains("drop"),
      };
      target.dispatchEvent(new DragEvent("drop", init));
      marked.afterDrop = document.querySelectorAll(".drop").length;
      return marked;
    },
    { data, on, shift },
  );
}

describe("dragging a selection of several rows", () => {
  test("a press on a selected row drags the whole selection, and every file moves", async () => {
    await row(page, "m1.txt").click();
    await row(page, "m2.txt").click({ modifiers: ["Control"] });
    await row(page, "m3.txt").click({ modifiers: ["Control"] });
    assert.deepEqual(await selectedNames(page), ["m1.txt", "m2.txt", "m3.txt"]);
    await drag("m2.txt", "target");
    await page.waitForFunction(() => document.getElementById("toast").textContent === "Moved 3 item(s) to target");
    for (const name of ["m1.txt", "m2.txt", "m3.txt"]) {
      assert.equal(await exists(path.join(files, "target", name)), true, name);
      assert.equal(await exists(path.join(files, name)), false, name);
    }
    // What moved left the selection: the status counts nothing that is not highlighted.
    await settled(page);
    assert.deepEqual(await selectedNames(page), []);
    assert.doesNotMatch(await page.locator("#status").textContent(), /selected/);
  });

  test("after a drop that moved the selected file, nothing counts as selected", async () => {
    await drag("stay.txt", "target");
    await page.waitForFunction(() => document.getElementById("toast").textContent === "Moved 1 item(s) to target");
    await settled(page);
    assert.deepEqual(await selectedNames(page), []);
    assert.doesNotMatch(await page.locator("#status").textContent(), /selected/);
    // Back where it was, for the tests after this one.
    await rename(path.join(files, "target", "stay.txt"), path.join(files, "stay.txt"));
  });

  test("a plain click on a row of the selection, without a drag, selects that row alone", async () => {
    await row(page, "stay.txt").click();
    await row(page, "target").click({ modifiers: ["Control"] });
    assert.deepEqual((await selectedNames(page)).sort(), ["stay.txt", "target"]);
    await row(page, "stay.txt").click();
    assert.deepEqual(await selectedNames(page), ["stay.txt"]);
  });
});

describe("drag and drop with other programs", () => {
  test("a drag carries the selected files as a URI list and as plain paths", async () => {
    const name = "hostile 'q' \"dq\" $(x) 50% #1.txt";
    await row(page, name).click();
    const carried = await page.evaluate((name) => {
      const source = [...document.querySelectorAll("#rows .t")].find((t) => t.textContent === name).closest(".row");
      const transfer = new DataTransfer();
      source.dispatchEvent(new DragEvent("dragstart", { bubbles: true, cancelable: true, dataTransfer: transfer }));
      return { uris: transfer.getData("text/uri-list"), text: transfer.getData("text/plain"), own: transfer.getData("text/quarn") };
    }, name);
    assert.equal(carried.uris, uri(path.join(files, name)) + "\r\n");
    assert.doesNotMatch(carried.uris.trimEnd(), /[ '"$#]/);
    assert.equal(carried.text, path.join(files, name));
    assert.deepEqual(JSON.parse(carried.own), [path.join(files, name)]);
  });

  test("files dropped from another program are copied into the folder shown, marked while held", async () => {
    const sources = ["dropped one.txt", "dropped #2 100%.txt"].map((n) => path.join(outside, n));
    const marked = await dropFromOutside({ "text/uri-list": sources.map((s) => uri(s) + "\r\n").join("") });
    assert.deepEqual(marked, { accepted: true, row: false, list: true, afterDrop: 0 });
    await page.waitForFunction(() => document.getElementById("toast").textContent === "Copied 2 item(s) to files");
    for (const source of sources) {
      assert.equal(await readFile(path.join(files, path.basename(source)), "utf8"), await readFile(source, "utf8"));
      assert.equal(await exists(source), true);
    }
  });

  test("a drop on a folder row goes into that folder, marked while held; Shift moves", async () => {
    const source = path.join(outside, "moved by shift.txt");
    const marked = await dropFromOutside({ "text/uri-list": uri(source) }, { on: "target", shift: true });
    assert.deepEqual(marked, { accepted: true, row: true, list: false, afterDrop: 0 });
    await page.waitForFunction(() => document.getElementById("toast").textContent === "Moved 1 item(s) to target");
    assert.equal(await readFile(path.join(files, "target", "moved by shift.txt"), "utf8"), "shift");
    assert.equal(await exists(source), false);
  });

  test("a drop naming no local file, or a file that is gone, is refused with a notice", async () => {
    for (const [list, refusal] of [
      ["https://example.com/x.txt", 'Can\'t drop "https://example.com/x.txt": only local files can be dropped.'],
      ["x.txt", 'Can\'t drop "x.txt": it is not a full file address.'],
    ]) {
      await dropFromOutside({ "text/uri-list": list });
      assert.equal(await toast(), refusal);
      assert.equal(await page.locator("#toast").getAttribute("class"), "toast err");
    }
    // A file that is gone meets the copy's own refusal, led by what failed.
    await dropFromOutside({ "text/uri-list": uri(path.join(outside, "never there.txt")) });
    await page.waitForFunction(
      (want) => document.getElementById("toast").className === "toast err" && document.getElementById("toast").textContent === want,
      `Can't copy into ${files}: No such file or directory (os error 2)`,
    );
  });

  test("a drag of neither files nor rows is not taken", async () => {
    const marked = await dropFromOutside({ "text/plain": "just words" });
    assert.deepEqual(marked, { accepted: false, row: false, list: false, afterDrop: 0 });
  });
});

describe("Open With", () => {
  // A desktop whose editor for text files copies the file it is given next
  // to a known name; the desktop's registry of applications is the real one.
  before(async () => {
    const applications = path.join(suite.home, ".local/share/applications");
    await mkdir(applications, { recursive: true });
    await writeFile(
      path.join(applications, "quarn-test-copier.desktop"),
      `[Desktop Entry]\nType=Application\nName=Test Copier\nExec=/bin/cp %f ${path.join(suite.home, "opened-copy")}\nMimeType=text/plain;\n`,
    );
    await mkdir(path.join(suite.home, ".config"), { recursive: true });
    await writeFile(path.join(suite.home, ".config/mimeapps.list"), "[Default Applications]\ntext/plain=quarn-test-copier.desktop\n");
  });

  test("a file's menu lists its applications, the default first, and opening hands the file over whole", async () => {
    const name = "hostile 'q' \"dq\" $(x) 50% #1.txt";
    await row(page, name).click({ button: "right" });
    await page.waitForSelector("#menu:not(.hidden)");
    const labels = await page.$$eval("#menu > *", (nodes) => nodes.map((n) => (n.tagName === "HR" ? "---" : n.querySelector("span").textContent)));
    const first = labels.findIndex((l) => l.startsWith("Open with "));
    assert.equal(labels[first], "Open with Test Copier", labels.join(" | "));
    // The dev host has no chooser of its own.
    assert.equal(labels.includes("Other application…"), false);
    await page.locator("#menu button", { hasText: "Open with Test Copier" }).click();
    const copy = path.join(suite.home, "opened-copy");
    for (let i = 0; i < 100 && !(await exists(copy)); i++) await new Promise((r) => setTimeout(r, 100));
    assert.equal(await readFile(copy, "utf8"), "hostile");
    assert.equal(await exists(path.join(files, "$(x)")), false);
  });
});
