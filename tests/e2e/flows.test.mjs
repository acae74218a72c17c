// The file flows against the real core: rename with its preselection, new
// folder, the trash (really in the freedesktop Trash of the fixture's home),
// cut / copy / paste, copying paths to the system clipboard, drag and drop,
// the context menu, and the key bindings that stay off (dialog open, SSH).
import assert from "node:assert/strict";
import { access, readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { at, drawn, openQuarn, pageSuite, row, rowNames, selectedNames, settled } from "./harness.mjs";

const suite = pageSuite(
  {
    home: {
      files: {
        "archive.tar.gz": "tgz",
        ".gitignore": "node_modules\n",
        "keep.txt": "keep",
        "a.txt": "a",
        "b.txt": "b",
        "doomed.txt": "bye",
        dst: {},
        one: {},
        two: {},
        inner: { "x.txt": "x" },
      },
    },
  },
  {
    open: async ({ browser, host, home }) => {
      const page = await openQuarn(browser, host, {
        storage: { lastLoc: { kind: "local", path: path.join(home, "files") }, hidden: true },
      });
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: host.origin });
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

/** Records the commands the page sends from now on. */
function recordCalls() {
  const calls = [];
  page.on("request", (request) => {
    if (request.url().includes("/__quarn/invoke") && request.method() === "POST") calls.push(JSON.parse(request.postData()));
  });
  return calls;
}

async function dialog() {
  await drawn(page);
  return page.evaluate(() => {
    const input = document.getElementById("dlgIn");
    return {
      open: !document.getElementById("modal").classList.contains("hidden"),
      title: document.querySelector("#dlg h2")?.textContent,
      text: document.querySelector("#dlg p")?.textContent ?? null,
      ok: document.getElementById("dlgOk")?.textContent,
      danger: document.getElementById("dlgOk")?.classList.contains("danger"),
      value: input ? input.value : null,
      selected: input ? input.value.slice(input.selectionStart, input.selectionEnd) : null,
    };
  });
}

const toast = async () => {
  await drawn(page);
  return page.locator("#toast").textContent();
};
const statusText = async () => {
  await drawn(page);
  return page.locator("#status").textContent();
};

describe("rename", () => {
  test("preselects the name without its extension, renames and selects the new name", async () => {
    await row(page, "archive.tar.gz").click();
    await page.keyboard.press("F2");
    assert.deepEqual(await dialog(), {
      open: true,
      title: "Rename",
      text: null,
      ok: "Rename",
      danger: false,
      value: "archive.tar.gz",
      selected: "archive.tar",
    });
    await page.keyboard.type("bundle.tar");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => [...document.querySelectorAll("#rows .row.sel .t")].some((t) => t.textContent === "bundle.tar.gz"));
    assert.deepEqual(await selectedNames(page), ["bundle.tar.gz"]);
    assert.equal(await exists(path.join(files, "bundle.tar.gz")), true);
    assert.equal(await exists(path.join(files, "archive.tar.gz")), false);
  });

  test("selects a dot file's whole name, and the unchanged name calls nothing", async () => {
    const calls = recordCalls();
    await row(page, ".gitignore").click();
    await page.keyboard.press("F2");
    assert.equal((await dialog()).selected, ".gitignore");
    await page.keyboard.press("Enter");
    assert.equal((await dialog()).open, false);
    await settled(page);
    assert.deepEqual(calls.filter((c) => c.cmd === "rename_path"), []);
    assert.equal(await exists(path.join(files, ".gitignore")), true);
  });

  test("while the dialog is open no binding acts", async () => {
    await row(page, "keep.txt").click();
    await page.keyboard.press("F2");
    await page.keyboard.press("Control+k");
    await page.keyboard.press("Delete");
    await page.keyboard.press("Control+Shift+N");
    const shown = await dialog();
    assert.equal(shown.title, "Rename");
    assert.equal(await page.locator("#palette").getAttribute("class"), "hidden");
    await page.keyboard.press("Escape");
    assert.equal((await dialog()).open, false);
    assert.equal(await exists(path.join(files, "keep.txt")), true);
  });
});

test("new folder: Ctrl+Shift+N asks, makes it and selects it", async () => {
  await page.locator("#list").focus();
  await page.keyboard.press("Control+Shift+N");
  const shown = await dialog();
  assert.equal(shown.title, "New folder");
  assert.equal(shown.value, "New folder");
  assert.equal(shown.ok, "Create");
  await page.keyboard.type("made here");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => [...document.querySelectorAll("#rows .row.sel .t")].some((t) => t.textContent === "made here"));
  assert.equal(await exists(path.join(files, "made here")), true);
});

test("trash: asks with danger, moves the file into the home's Trash, empties the selection", async () => {
  await row(page, "doomed.txt").click();
  await page.keyboard.press("Delete");
  assert.deepEqual(await dialog(), {
    open: true,
    title: 'Move "doomed.txt" to the Trash?',
    text: "You can restore it from the Trash.",
    ok: "Move to Trash",
    danger: true,
    value: null,
    selected: null,
  });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => ![...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "doomed.txt"));
  await settled(page);
  const trash = path.join(suite.home, ".local/share/Trash");
  assert.equal(await exists(path.join(files, "doomed.txt")), false);
  assert.deepEqual(await readdir(path.join(trash, "files")), ["doomed.txt"]);
  const info = await readFile(path.join(trash, "info", "doomed.txt.trashinfo"), "utf8");
  assert.match(info, /^Path=.*doomed\.txt$/m);
  assert.deepEqual(await selectedNames(page), []);
});

describe("the page clipboard", () => {
  test("a cut fades its rows, is pasted into another folder and is emptied", async () => {
    await row(page, "a.txt").click();
    await page.keyboard.press("Control+x");
    await drawn(page);
    assert.equal(await row(page, "a.txt").getAttribute("class"), "row sel cut");
    assert.match(await statusText(), /1 on clipboard \(cut\)/);
    await row(page, "dst").dblclick();
    await at(page, "dst");
    await page.locator("#list").focus();
    await page.keyboard.press("Control+v");
    await page.waitForFunction(() => document.getElementById("toast").firstChild?.textContent === "Moved 1 item(s)");
    await settled(page);
    assert.deepEqual(await rowNames(page), ["a.txt"]);
    assert.equal(await exists(path.join(files, "a.txt")), false);
    assert.doesNotMatch(await statusText(), /on clipboard/);
  });

  test("a copy is pasted twice, into two folders, and stays", async () => {
    await row(page, "b.txt").click();
    await page.keyboard.press("Control+c");
    assert.equal(await toast(), "Copied 1 item(s)");
    for (const folder of ["one", "two"]) {
      await row(page, folder).dblclick();
      await at(page, folder);
      await page.locator("#list").focus();
      await page.keyboard.press("Control+v");
      // Ctrl+C's own notice reads the same, so the row tells when the paste is done.
      await page.waitForFunction(() => [...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "b.txt"));
      await settled(page);
      assert.equal(await toast(), "Copied 1 item(s)");
      assert.deepEqual(await rowNames(page), ["b.txt"]);
      await page.keyboard.press("Backspace");
      await at(page, "files");
    }
    assert.equal(await exists(path.join(files, "b.txt")), true);
    assert.match(await statusText(), /1 on clipboard \(copy\)/);
  });

  test("the context menu's Paste names the count; the folder menu copies the folder's path", async () => {
    await row(page, "keep.txt").click();
    await page.keyboard.press("Control+c");
    await page.locator("#list").click({ position: { x: 300, y: 400 } });
    await page.locator("#list").click({ position: { x: 300, y: 400 }, button: "right" });
    // The menu asks the desktop's clipboard first: it shows once that answers.
    await page.waitForSelector("#menu:not(.hidden)");
    const labels = await page.$$eval("#menu > *", (nodes) => nodes.map((n) => (n.tagName === "HR" ? "---" : n.textContent)));
    assert.ok(labels.includes("Paste 1 item(s)Ctrl+V"), labels.join(" | "));
    assert.deepEqual(labels.slice(-3), ["Pin this folder", "Copy folder path", "RefreshF5"]);
    await page.locator("#menu button", { hasText: "Copy folder path" }).click();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), files);
    assert.equal(await toast(), files.length > 60 ? "Copied path" : "Copied " + files);
  });
});

describe("the system clipboard", () => {
  test("Ctrl+Shift+C copies the selected paths, one a line", async () => {
    await row(page, "keep.txt").click();
    await row(page, "inner").click({ modifiers: ["Control"] });
    await page.keyboard.press("Control+Shift+C");
    await page.waitForFunction(() => document.getElementById("toast").textContent.startsWith("Copied"));
    // Entry-list order: the core lists folders and files as the disk does.
    const copied = (await page.evaluate(() => navigator.clipboard.readText())).split("\n").sort();
    assert.deepEqual(copied, [path.join(files, "inner"), path.join(files, "keep.txt")]);
  });

  test("with nothing selected Ctrl+Shift+C does nothing", async () => {
    await page.evaluate(() => navigator.clipboard.writeText("before"));
    await page.locator("#list").focus();
    await page.keyboard.press("Control+Shift+C");
    await drawn(page);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "before");
  });

  test("a refused clipboard says Couldn't copy", async () => {
    await page.context().clearPermissions();
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error("refused"));
      document.execCommand = () => false;
    });
    await row(page, "keep.txt").click();
    await page.keyboard.press("Control+Shift+C");
    await page.waitForFunction(() => document.getElementById("toast").textContent === "Couldn't copy");
    assert.equal(await page.locator("#toast").getAttribute("class"), "toast err");
  });
});

describe("drag and drop", () => {
  async function drag(from, to, { ctrl = false } = {}) {
    const source = await row(page, from).boundingBox();
    const target = to ? await row(page, to).boundingBox() : { x: 400, y: 560, width: 10, height: 10 };
    await page.mouse.move(source.x + 40, source.y + source.height / 2);
    await page.mouse.down();
    await page.mouse.move(source.x + 60, source.y + source.height / 2 + 5, { steps: 3 });
    if (ctrl) await page.keyboard.down("Control");
    await page.mouse.move(target.x + 40, target.y + target.height / 2, { steps: 5 });
    await page.mouse.up();
    if (ctrl) await page.keyboard.up("Control");
  }

  test("dropping a file on a folder row moves it there", async () => {
    await drag("keep.txt", "inner");
    await page.waitForFunction(() => document.getElementById("toast").firstChild?.textContent === "Moved 1 item(s) to inner");
    assert.equal(await exists(path.join(files, "inner", "keep.txt")), true);
    assert.equal(await exists(path.join(files, "keep.txt")), false);
  });

  test("Ctrl held at the drop copies", async () => {
    await drag("b.txt", "dst", { ctrl: true });
    await page.waitForFunction(() => document.getElementById("toast").textContent === "Copied 1 item(s) to dst");
    assert.equal(await exists(path.join(files, "dst", "b.txt")), true);
    assert.equal(await exists(path.join(files, "b.txt")), true);
  });

  test("a folder dropped on itself does nothing", async () => {
    const calls = recordCalls();
    await drag("inner", "inner");
    await drawn(page);
    await settled(page);
    assert.deepEqual(calls.filter((c) => c.cmd === "transfer"), []);
    assert.equal(await exists(path.join(files, "inner", "x.txt")), true);
  });
});

test("in an SSH location Ctrl+C and Ctrl+X leave the page clipboard alone", async () => {
  // The remote listing is answered on its way; everything else is real.
  await page.route("**/__quarn/invoke", (route) => {
    const { cmd } = JSON.parse(route.request().postData());
    if (cmd !== "ssh_list") return route.continue();
    const entry = { name: "remote.txt", path: "/srv/remote.txt", is_dir: false, size: 3, modified: 0, created: 0, ext: "txt", hidden: false, project: null };
    return route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: { cwd: "/srv", entries: [entry] } }) });
  });
  await page.locator("#list").focus();
  await page.keyboard.press("Control+l");
  await page.keyboard.type("box:/srv");
  await page.keyboard.press("Enter");
  await at(page, "srv");
  await row(page, "remote.txt").click();
  for (const key of ["Control+c", "Control+x"]) await page.keyboard.press(key);
  assert.doesNotMatch(await statusText(), /on clipboard/);
  assert.equal(await row(page, "remote.txt").getAttribute("draggable"), null);
  await page.locator("#list").click({ position: { x: 300, y: 300 }, button: "right" });
  const labels = await page.$$eval("#menu > *", (nodes) => nodes.map((n) => (n.tagName === "HR" ? "---" : n.textContent)));
  assert.deepEqual(labels, ["Download to Downloads", "---", "Copy remote path", "Copy scp path"]);
  await page.unroute("**/__quarn/invoke");
});
