// The file flows in the real window, with real X key presses (xdotool):
// Ctrl+Shift+C puts the selected path on the X clipboard, F5, Ctrl+P and
// Ctrl+F keep the document (no reload, no print dialog, no find bar), and a
// rename and a trash go through to the disk, and Ctrl+Z puts the trashed
// file back from the Trash.
import assert from "node:assert/strict";
import { access, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { findWindow, run, startQuarn, waitFor } from "./harness.mjs";

let quarn;
let session;
let win;
before(async () => {
  quarn = await startQuarn();
  session = quarn.session;
  await writeFile(path.join(quarn.home, "copy-me.txt"), "c");
  await writeFile(path.join(quarn.home, "rename-me.txt"), "r");
  await writeFile(path.join(quarn.home, "trash-me.txt"), "t");
  // The files came after the first listing: list them in a new document.
  await session.execute("window.__before = true; location.reload();");
  await waitFor("the home folder's rows in the new document", () =>
    session.execute(
      `return !window.__before && document.documentElement.dataset.started === "1" &&
         [...document.querySelectorAll('#rows .t')].some((t) => t.textContent === "trash-me.txt");`,
    ),
  );
  win = await findWindow(quarn.env);
  await run("xdotool", ["windowfocus", "--sync", win], quarn.env);
});
after(async () => {
  await quarn?.stop();
});

const exists = (p) => access(p).then(() => true, () => false);
const key = (...keys) => run("xdotool", ["key", "--clearmodifiers", ...keys], quarn.env);
const type = (text) => run("xdotool", ["type", "--delay", "20", text], quarn.env);

/** Selects the row of `name` as a plain click does, and gives the list the focus. */
function select(name) {
  return session.execute(
    `const t = [...document.querySelectorAll('#rows .t')].find((t) => t.textContent === arguments[0]);
     t.closest('.row').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
     document.getElementById('list').focus();`,
    name,
  );
}

test("Ctrl+Shift+C puts the selected path on the X clipboard", { timeout: 120_000 }, async () => {
  await select("copy-me.txt");
  await key("ctrl+shift+c");
  const expected = path.join(quarn.home, "copy-me.txt");
  const copied = await waitFor("the path on the clipboard", async () => {
    const text = await run("xclip", ["-o", "-selection", "clipboard"], quarn.env).catch(() => "");
    return text === expected ? text : false;
  });
  assert.equal(copied, expected);
  await waitFor("the notice", async () =>
    (await session.execute("return document.getElementById('toast').textContent;")) === "Copied " + expected,
  );
});

test("F5, Ctrl+P and Ctrl+F keep the document and open nothing of the web view's own", { timeout: 120_000 }, async () => {
  await session.execute("window.__sameDocument = true; document.getElementById('list').focus();");
  const settle = () => new Promise((resolve) => setTimeout(resolve, 500));
  await key("F5");
  await settle();
  assert.equal(await session.execute("return window.__sameDocument === true;"), true);
  // The page's own bindings got the keys: Ctrl+P opens the palette, Ctrl+F focuses the filter box.
  await key("ctrl+p");
  await waitFor("the palette", () => session.execute("return document.activeElement.id === 'palInput';"));
  await key("Escape");
  await key("ctrl+f");
  await waitFor("the filter box", () => session.execute("return document.activeElement.id === 'filter';"));
  await key("Escape");
  await settle();
  assert.equal(await session.execute("return window.__sameDocument === true;"), true);
  // No print dialog or other window of the web view's own opened.
  const windows = (await run("xdotool", ["search", "--onlyvisible", "--name", "."], quarn.env).catch(() => "")).split("\n").filter(Boolean);
  assert.deepEqual(windows, [win]);
});

test("a rename and a trash through the real window reach the disk", { timeout: 120_000 }, async () => {
  await select("rename-me.txt");
  await key("F2");
  await waitFor("the rename dialog", () => session.execute("return document.getElementById('dlgIn') === document.activeElement;"));
  await key("ctrl+a");
  await type("renamed.txt");
  await key("Return");
  await waitFor("the renamed file", () => exists(path.join(quarn.home, "renamed.txt")));
  assert.equal(await exists(path.join(quarn.home, "rename-me.txt")), false);

  await waitFor("the renamed row", async () =>
    (await session.execute("return [...document.querySelectorAll('#rows .t')].map((t) => t.textContent);")).includes("renamed.txt"),
  );
  await select("trash-me.txt");
  await key("Delete");
  await waitFor("the trash dialog", () => session.execute("return !document.getElementById('modal').classList.contains('hidden');"));
  await key("Return");
  const trash = path.join(quarn.env.XDG_DATA_HOME, "Trash");
  await waitFor("the file in the Trash", async () => (await readdir(path.join(trash, "files")).catch(() => [])).includes("trash-me.txt"));
  assert.equal(await exists(path.join(quarn.home, "trash-me.txt")), false);
  assert.ok((await readdir(path.join(trash, "info"))).includes("trash-me.txt.trashinfo"));

  await waitFor("the trash's notice", () =>
    session.execute("return document.getElementById('toast').firstChild?.textContent === 'Moved 1 item(s) to the trash';"),
  );
  await session.execute("document.getElementById('list').focus();");
  await key("ctrl+z");
  await waitFor("the file back from the Trash", () => exists(path.join(quarn.home, "trash-me.txt")));
  assert.deepEqual(await readdir(path.join(trash, "info")), []);
});
