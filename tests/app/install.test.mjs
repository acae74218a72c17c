// `cmake --install` lays out the program, its desktop entry and its icons
// where a desktop looks for them.
import assert from "node:assert/strict";
import { mkdtemp, open, readFile, rm, stat } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { buildDir, run } from "./harness.mjs";

let prefix;
before(async () => {
  prefix = await mkdtemp(path.join(os.tmpdir(), "quarn-install-"));
  await run("cmake", ["--install", buildDir, "--prefix", prefix], process.env);
});
after(() => rm(prefix, { recursive: true, force: true }));

/** Width and height from a PNG's header. */
async function pngSize(file) {
  const handle = await open(file);
  try {
    const { buffer } = await handle.read(Buffer.alloc(24), 0, 24, 0);
    assert.equal(buffer.toString("latin1", 1, 4), "PNG", `${file} is a PNG`);
    return [buffer.readUInt32BE(16), buffer.readUInt32BE(20)];
  } finally {
    await handle.close();
  }
}

test("the program is installed executable", async () => {
  const program = await stat(path.join(prefix, "bin/quarn"));
  assert.ok(program.mode & 0o111);
});

test("the icon is installed in every size, each file of its folder's size", async () => {
  for (const size of [16, 32, 48, 64, 128, 256]) {
    const file = path.join(prefix, `share/icons/hicolor/${size}x${size}/apps/live.tolvane.quarn.png`);
    assert.deepEqual(await pngSize(file), [size, size]);
  }
  const svg = await readFile(path.join(prefix, "share/icons/hicolor/scalable/apps/live.tolvane.quarn.svg"), "utf8");
  assert.match(svg, /<svg[^>]*viewBox="0 0 256 256"/);
});

test("the desktop entry starts quarn and names its icon and window class", async () => {
  const entry = await readFile(path.join(prefix, "share/applications/live.tolvane.quarn.desktop"), "utf8");
  const lines = entry.split("\n");
  assert.equal(lines[0], "[Desktop Entry]");
  const keys = Object.fromEntries(lines.filter((l) => l.includes("=")).map((l) => l.split(/=(.*)/s).slice(0, 2)));
  assert.equal(keys.Type, "Application");
  assert.equal(keys.Name, "Quarn");
  assert.equal(keys.Exec, "quarn");
  assert.equal(keys.Icon, "live.tolvane.quarn");
  assert.equal(keys.StartupWMClass, "live.tolvane.quarn");
  assert.equal(keys.Categories, "Utility;FileManager;Development;");
});
