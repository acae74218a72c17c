// The desktop clipboard in the real window, with xclip as the other
// program: files copied or cut in Quarn are read as a URI list, as the
// copied-files list and as plain paths; files another program put there
// paste into the shown folder (a cut moves them), names that need escaping
// and names that are not UTF-8 included; what names no local file is
// refused with a notice; and Ctrl+C without a selection, or with text
// selected, leaves what another program put on the clipboard alone.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { access, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, afterEach, before, test } from "node:test";

import { findWindow, run, startQuarn, waitFor } from "./harness.mjs";

let quarn;
let session;
let outside;

// Names that a URI must escape, and one that is not UTF-8 at all.
const SPACES = "two  spaces 100% #1 'q' \"dq\".txt";
const NEWLINE = "line\nbreak.txt";
const LATIN1 = Buffer.concat([Buffer.from("caf"), Buffer.from([0xe9]), Buffer.from(" latin1.txt")]);

const encodeUri = (bytes) =>
  "file://" + [...bytes].map((b) => (/[A-Za-z0-9\-._~/]/.test(String.fromCharCode(b)) && b < 0x80 ? String.fromCharCode(b) : "%" + b.toString(16).toUpperCase().padStart(2, "0"))).join("");

before(async () => {
  quarn = await startQuarn();
  session = quarn.session;
  outside = await mkdtemp(path.join(os.tmpdir(), "quarn-clip-"));
  for (const name of [SPACES, NEWLINE, "plain.txt", "second.txt"]) await writeFile(path.join(quarn.home, name), `content of ${name}`);
  await writeFile(path.join(quarn.home, "notes.txt"), "alpha beta gamma\n");
  await session.execute("window.__before = true; location.reload();");
  await waitFor("the home folder's rows in the new document", () =>
    session.execute(
      `return !window.__before && document.documentElement.dataset.started === "1" &&
         [...document.querySelectorAll('#rows .t')].some((t) => t.textContent === "second.txt");`,
    ),
  );
  const win = await findWindow(quarn.env);
  await run("xdotool", ["windowfocus", "--sync", win], quarn.env);
});
after(async () => {
  stopClipboardOwner();
  await quarn?.stop();
  if (outside) await rm(outside, { recursive: true, force: true });
});

const exists = (p) => access(p).then(() => true, () => false);
const key = (...keys) => run("xdotool", ["key", "--clearmodifiers", ...keys], quarn.env);
const settle = () => new Promise((resolve) => setTimeout(resolve, 700));

/** What the clipboard gives for `target`, as bytes ("" when nothing answers). */
function readClipboard(target) {
  return new Promise((resolve) => {
    execFile("xclip", ["-o", "-selection", "clipboard", "-t", target], { env: quarn.env, encoding: "buffer", timeout: 10_000 }, (error, stdout) =>
      resolve(error ? Buffer.alloc(0) : stdout),
    );
  });
}

let owner = null;
function stopClipboardOwner() {
  if (owner && owner.exitCode === null) owner.kill("SIGTERM");
  owner = null;
}

/** xclip owns the clipboard with `data` as `target` until another program takes it. */
async function putOnClipboard(target, data) {
  stopClipboardOwner();
  owner = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", target, "-i"], { env: quarn.env, stdio: ["pipe", "ignore", "ignore"] });
  owner.stdin.end(data);
  await waitFor("xclip to own the clipboard", async () => (await readClipboard("TARGETS")).toString().includes(target), { timeout: 10_000 });
}

/** Selects the rows of `names` as clicks do (Ctrl for the ones after the first), and gives the list the focus. */
function select(...names) {
  return session.execute(
    `const names = arguments[0];
     names.forEach((name, i) => {
       const t = [...document.querySelectorAll('#rows .t')].find((t) => t.textContent === name);
       t.closest('.row').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, ctrlKey: i > 0 }));
       t.closest('.row').dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0, ctrlKey: i > 0 }));
     });
     document.getElementById('list').focus();`,
    names,
  );
}

function clearSelection() {
  return session.execute(
    `document.getElementById('list').focus();
     document.getElementById('list').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`,
  );
}

const toast = () => session.execute("return [document.getElementById('toast').textContent, document.getElementById('toast').className];");
const waitToast = (text) => waitFor(`the notice "${text}"`, async () => (await toast())[0] === text && (await toast()));

afterEach(stopClipboardOwner);

test("files copied in Quarn are a URI list, a copied-files list and plain paths to other programs", { timeout: 120_000 }, async () => {
  await select(SPACES, NEWLINE);
  await key("ctrl+c");
  const paths = [path.join(quarn.home, SPACES), path.join(quarn.home, NEWLINE)];
  const uris = paths.map((p) => encodeUri(Buffer.from(p)));
  const list = await waitFor("the URI list", async () => {
    const text = (await readClipboard("text/uri-list")).toString();
    return text === uris.map((u) => u + "\r\n").join("") && text;
  });
  assert.ok(!/[ \n#'"]/.test(list.replace(/\r\n/g, "")), list);
  assert.equal((await readClipboard("x-special/gnome-copied-files")).toString(), ["copy", ...uris].join("\n"));
  assert.equal((await readClipboard("UTF8_STRING")).toString(), paths.join("\n"));
  await waitToast("Copied 2 item(s)");

  await select("plain.txt");
  await key("ctrl+x");
  const plain = encodeUri(Buffer.from(path.join(quarn.home, "plain.txt")));
  await waitFor("the cut", async () => (await readClipboard("x-special/gnome-copied-files")).toString() === `cut\n${plain}`);
  assert.equal((await readClipboard("text/uri-list")).toString(), `${plain}\r\n`);
});

test("a URI list from another program pastes copies of its files into the shown folder, byte for byte", { timeout: 120_000 }, async () => {
  const src = path.join(outside, "from other program");
  await mkdir(src, { recursive: true });
  const names = [Buffer.from("pasted  %41 #x 'q'.txt"), Buffer.from("pasted\nnewline.txt"), LATIN1];
  for (const name of names) await writeFile(Buffer.concat([Buffer.from(src + "/"), name]), Buffer.concat([Buffer.from("bytes of "), name]));
  const list = names.map((n) => encodeUri(Buffer.concat([Buffer.from(src + "/"), n])) + "\r\n").join("");
  await putOnClipboard("text/uri-list", list);
  await clearSelection();
  await key("ctrl+v");
  await waitToast("Copied 3 item(s)");
  const home = await readdir(quarn.home, { encoding: "buffer" });
  for (const name of names) {
    assert.ok(home.some((n) => n.equals(name)), `${name} is in the shown folder`);
    assert.deepEqual(await readFile(Buffer.concat([Buffer.from(quarn.home + "/"), name])), Buffer.concat([Buffer.from("bytes of "), name]));
    assert.ok(await exists(Buffer.concat([Buffer.from(src + "/"), name])), "a copy leaves the source");
  }
});

test("a cut from another program moves its files", { timeout: 120_000 }, async () => {
  const moved = path.join(outside, "cut me.txt");
  await writeFile(moved, "moving");
  await putOnClipboard("x-special/gnome-copied-files", `cut\n${encodeUri(Buffer.from(moved))}`);
  await clearSelection();
  await key("ctrl+v");
  await waitToast("Moved 1 item(s)");
  assert.equal(await readFile(path.join(quarn.home, "cut me.txt"), "utf8"), "moving");
  assert.equal(await exists(moved), false);
});

test("what names no local file, a file that is gone, or the shown folder itself is refused with a notice", { timeout: 120_000 }, async () => {
  const cases = [
    ["https://example.com/a.txt", 'Can\'t paste "https://example.com/a.txt": only local files can be pasted.'],
    ["relative/name.txt", 'Can\'t paste "relative/name.txt": it is not a full file address.'],
    [encodeUri(Buffer.from(path.join(outside, "gone.txt"))), `Can't paste ${path.join(outside, "gone.txt")}: it no longer exists.`],
    [encodeUri(Buffer.from(quarn.home)), `Can't put ${path.basename(quarn.home)} inside itself`],
  ];
  for (const [uri, refusal] of cases) {
    await putOnClipboard("text/uri-list", `${uri}\r\n`);
    await clearSelection();
    await key("ctrl+v");
    const [, className] = await waitToast(refusal);
    assert.equal(className, "toast err");
    await session.execute("document.getElementById('toast').textContent = '';");
  }
  assert.deepEqual((await readdir(quarn.home)).filter((n) => n.startsWith(path.basename(quarn.home))), []);
});

test("Ctrl+C with nothing selected leaves another program's text on the clipboard", { timeout: 120_000 }, async () => {
  await putOnClipboard("UTF8_STRING", "kept from the terminal");
  await clearSelection();
  await key("ctrl+c");
  await key("ctrl+x");
  await settle();
  assert.equal((await readClipboard("UTF8_STRING")).toString(), "kept from the terminal");
});

test("Ctrl+C on text selected in the preview copies that text and not the selected file", { timeout: 120_000 }, async () => {
  await select("notes.txt");
  await waitFor("the preview's text", () => session.execute("return (document.getElementById('preview').textContent || '').includes('alpha beta gamma');"));
  await session.execute("document.getElementById('toast').textContent = '';");
  const status = await session.execute("return document.getElementById('status').textContent;");
  await session.execute(
    `const pre = [...document.querySelectorAll('#preview pre, #preview code, #preview *')].find((n) => n.childNodes.length === 1 && n.firstChild.nodeType === 3 && n.textContent.includes('beta'));
     const text = pre.firstChild;
     const at = text.textContent.indexOf('beta');
     const range = document.createRange();
     range.setStart(text, at);
     range.setEnd(text, at + 4);
     getSelection().removeAllRanges();
     getSelection().addRange(range);`,
  );
  await key("ctrl+c");
  await waitFor("the selected text on the clipboard", async () => (await readClipboard("UTF8_STRING")).toString() === "beta");
  await settle();
  assert.equal(await session.execute("return document.getElementById('status').textContent;"), status);
  assert.notEqual((await toast())[0], "Copied 1 item(s)");
});

test("Other application… in a file's menu shows the desktop's chooser; closing it starts nothing", { timeout: 120_000 }, async () => {
  // An earlier test's refusal may still be showing: start with no notice.
  await waitFor("earlier notices to go", async () => (await toast())[1].includes("hidden"));
  await select("notes.txt");
  await session.execute(
    `const row = [...document.querySelectorAll('#rows .t')].find((t) => t.textContent === 'notes.txt').closest('.row');
     const at = row.getBoundingClientRect();
     row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: at.left + 30, clientY: at.top + 5 }));`,
  );
  const labels = await waitFor("the menu", async () => {
    const shown = await session.execute(
      "const m = document.getElementById('menu'); return m.classList.contains('hidden') ? null : [...m.querySelectorAll('button span')].map((s) => s.textContent);",
    );
    return shown;
  });
  assert.ok(labels.includes("Other application…"), labels.join(" | "));
  await session.execute(
    `[...document.querySelectorAll('#menu button')].find((b) => b.textContent === 'Other application…').click();`,
  );
  const listed = async () => (await run("xdotool", ["search", "--onlyvisible", "--name", "."], quarn.env).catch(() => "")).split("\n").filter(Boolean);
  const main = await findWindow(quarn.env);
  const chooser = await waitFor("the chooser window", async () => (await listed()).find((id) => id !== main));
  await run("xdotool", ["windowfocus", "--sync", chooser], quarn.env);
  await key("Escape");
  await waitFor("the chooser to close", async () => !(await listed()).includes(chooser));
  await run("xdotool", ["windowfocus", "--sync", main], quarn.env);
  // Nothing was started, and nothing was said: the user cancelled.
  const [said, kind] = await toast();
  assert.notEqual(kind, "toast err", said);
});
