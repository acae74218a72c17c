// `cmake --install` lays out the program, its desktop entry and its icons
// where a desktop looks for them.
import assert from "node:assert/strict";
import { mkdtemp, open, readFile, rm, stat } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { buildDir, run } from "./harness.mjs";

const entryFile = () => path.join(prefix, "share/applications/live.tolvane.quarn.desktop");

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
  // The main group only: the "New Window" action has a group of its own.
  const group = (name) => {
    const start = lines.indexOf(`[${name}]`);
    const end = lines.findIndex((l, i) => i > start && l.startsWith("["));
    const own = lines.slice(start + 1, end < 0 ? undefined : end).filter((l) => l.includes("="));
    return Object.fromEntries(own.map((l) => l.split(/=(.*)/s).slice(0, 2)));
  };
  const keys = group("Desktop Entry");
  assert.equal(keys.Type, "Application");
  assert.equal(keys.Name, "Quarn");
  assert.equal(keys.Exec, "quarn %U");
  assert.equal(keys.MimeType, "inode/directory;");
  assert.equal(keys.Icon, "live.tolvane.quarn");
  assert.equal(keys.StartupWMClass, "live.tolvane.quarn");
  assert.equal(keys.Categories, "Utility;FileManager;Development;");
  assert.equal(keys.Actions, "new-window;");
  assert.deepEqual(group("Desktop Action new-window"), { Name: "New Window", Exec: "quarn --new-window" });
});

test("the desktop entry passes desktop-file-validate", async () => {
  // Hints are advice; an error or a warning fails (the tool exits 1 on errors only).
  const out = await run("desktop-file-validate", [entryFile()], process.env);
  assert.doesNotMatch(out, /(error|warning):/, out);
});

test("xdg-mime can make the installed entry the folder handler", async () => {
  const config = await mkdtemp(path.join(os.tmpdir(), "quarn-mime-"));
  try {
    // Only the installed entry is known: no system-wide applications.
    const env = {
      PATH: process.env.PATH,
      HOME: config,
      XDG_DATA_HOME: path.join(prefix, "share"),
      XDG_DATA_DIRS: path.join(config, "none"),
      XDG_CONFIG_HOME: config,
    };
    await run("xdg-mime", ["default", "live.tolvane.quarn.desktop", "inode/directory"], env);
    assert.equal((await run("xdg-mime", ["query", "default", "inode/directory"], env)).trim(), "live.tolvane.quarn.desktop");
  } finally {
    await rm(config, { recursive: true, force: true });
  }
});

test("the AppStream metainfo is installed and valid", async () => {
  const file = path.join(prefix, "share/metainfo/live.tolvane.quarn.metainfo.xml");
  const out = await run("appstreamcli", ["validate", "--no-net", "--pedantic", file], process.env);
  assert.match(out, /Validation was successful/);
  assert.match(await readFile(file, "utf8"), /<launchable type="desktop-id">live\.tolvane\.quarn\.desktop<\/launchable>/);
});

test("the session bus's service file starts the installed program for org.freedesktop.FileManager1", async () => {
  const service = await readFile(path.join(prefix, "share/dbus-1/services/org.freedesktop.FileManager1.service"), "utf8");
  assert.equal(
    service,
    `[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=${path.join(prefix, "bin/quarn")} --gapplication-service\n`,
  );
});
