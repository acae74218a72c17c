// Drag and drop between the real window and another program's window
// (quarn-drag-peer, a small GTK program), with real X pointer events
// (xdotool), through the desktop's drag protocol: files dragged in are
// copied into the folder row they are dropped on, names that need escaping
// and a name that is not UTF-8 included; rows dragged out carry a URI list.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { access, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { after, before, test } from "node:test";

import { findWindow, program, run, startQuarn, waitFor } from "./harness.mjs";

let quarn;
let session;
let outside;
let peer;
let peerLines;

const LATIN1 = Buffer.concat([Buffer.from("na"), Buffer.from([0xef]), Buffer.from("ve.txt")]);
const SOURCES = [Buffer.from("dragged in 50% #1 'q'.txt"), LATIN1];
const OUT = "drag me out #1 'q'.txt";
const PEER_AT = [1300, 40];

const encodeUri = (bytes) =>
  "file://" + [...bytes].map((b) => (/[A-Za-z0-9\-._~/]/.test(String.fromCharCode(b)) && b < 0x80 ? String.fromCharCode(b) : "%" + b.toString(16).toUpperCase().padStart(2, "0"))).join("");
const under = (folder, name) => Buffer.concat([Buffer.from(folder + "/"), Buffer.from(name)]);
const exists = (p) => access(p).then(() => true, () => false);

before(async () => {
  quarn = await startQuarn();
  session = quarn.session;
  outside = await mkdtemp(path.join(os.tmpdir(), "quarn-drag-"));
  for (const name of SOURCES) await writeFile(under(outside, name), Buffer.concat([Buffer.from("from the peer: "), name]));
  await mkdir(path.join(quarn.home, "inbox"));
  await writeFile(path.join(quarn.home, OUT), "out");
  await session.execute("window.__before = true; location.reload();");
  await waitFor("the home folder's rows in the new document", () =>
    session.execute(
      `return !window.__before && document.documentElement.dataset.started === "1" &&
         [...document.querySelectorAll('#rows .t')].some((t) => t.textContent === "inbox");`,
    ),
  );
  peer = spawn(program("quarn-drag-peer"), [String(PEER_AT[0]), String(PEER_AT[1]), ...SOURCES.map((n) => encodeUri(under(outside, n)))], {
    env: quarn.env,
    stdio: ["ignore", "pipe", "inherit"],
  });
  peerLines = readline.createInterface({ input: peer.stdout })[Symbol.asyncIterator]();
  assert.equal((await peerLines.next()).value, "ready");
  await findWindow(quarn.env, "Drag Peer");
});
after(async () => {
  if (peer && peer.exitCode === null) peer.kill("SIGTERM");
  await quarn?.stop();
  if (outside) await rm(outside, { recursive: true, force: true });
});

/** The centre of the row `name` on the screen (the window has no frame under Xvfb). */
async function rowCentre(name) {
  const [x, y] = await session.execute(
    `const r = [...document.querySelectorAll('#rows .t')].find((t) => t.textContent === arguments[0]).closest('.row').getBoundingClientRect();
     return [Math.round(r.left + 60), Math.round(r.top + r.height / 2)];`,
    name,
  );
  const out = await run("xdotool", ["getwindowgeometry", "--shell", await findWindow(quarn.env)], quarn.env);
  const at = (key) => Number(out.match(new RegExp(`^${key}=(\\d+)$`, "m"))[1]);
  return [at("X") + x, at("Y") + y];
}

/** Presses at `from`, moves in small steps to `to` and releases there, as a hand does. */
async function dragOnScreen(from, to) {
  const args = ["mousemove", "--sync", String(from[0]), String(from[1]), "mousedown", "1"];
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    const x = Math.round(from[0] + ((to[0] - from[0]) * i) / steps);
    const y = Math.round(from[1] + ((to[1] - from[1]) * i) / steps);
    args.push("sleep", "0.08", "mousemove", String(x), String(y));
  }
  args.push("sleep", "0.3", "mousemove", String(to[0] + 1), String(to[1]), "sleep", "0.3", "mouseup", "1");
  await run("xdotool", args, quarn.env);
}

test("files dragged in from another program are copied into the folder row they land on", { timeout: 120_000 }, async () => {
  const source = [PEER_AT[0] + 75, PEER_AT[1] + 100];
  await dragOnScreen(source, await rowCentre("inbox"));
  await waitFor("the dropped files in the folder", async () => (await readdir(path.join(quarn.home, "inbox"), { encoding: "buffer" })).length === SOURCES.length, {
    timeout: 20_000,
  });
  const inbox = await readdir(path.join(quarn.home, "inbox"), { encoding: "buffer" });
  for (const name of SOURCES) {
    assert.ok(inbox.some((n) => n.equals(name)), `${name} is in the folder`);
    assert.deepEqual(await readFile(under(path.join(quarn.home, "inbox"), name)), Buffer.concat([Buffer.from("from the peer: "), name]));
    assert.ok(await exists(under(outside, name)), "a drop without Shift copies");
  }
  await waitFor("the notice", async () => (await session.execute("return document.getElementById('toast').textContent;")) === "Copied 2 item(s) to inbox");
});

test("a row dragged out of the window carries its file as a URI list", { timeout: 120_000 }, async () => {
  const target = [PEER_AT[0] + 225, PEER_AT[1] + 100];
  await dragOnScreen(await rowCentre(OUT), target);
  const line = await Promise.race([peerLines.next(), new Promise((_, reject) => setTimeout(() => reject(new Error("nothing was dropped on the peer")), 20_000))]);
  const { uris } = JSON.parse(line.value);
  // The web view writes the list its own way: the line end after the last URI is optional.
  assert.deepEqual(uris.split("\r\n").filter(Boolean), [encodeUri(Buffer.from(path.join(quarn.home, OUT)))]);
  assert.equal(await exists(path.join(quarn.home, OUT)), true);
});
