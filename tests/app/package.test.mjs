// The release packages as CPack makes them from the install rules: the .deb
// unpacked by dpkg into a scratch root, the archive into a scratch ~/.local,
// each holding the program, its desktop entry and its icons in every size.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readdir, readFile, rm, stat } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { execFile } from "node:child_process";

import { projectVersion } from "../support/version.mjs";
import { buildDir } from "./harness.mjs";

/** Runs a program to its end; its standard output. */
function run(command, args) {
  return new Promise((resolve, reject) => {
    execFile(command, args, { timeout: 600_000, maxBuffer: 1 << 24 }, (error, stdout, stderr) =>
      error ? reject(new Error(`${command} ${args.join(" ")}: ${error.message}\n${stderr}`)) : resolve(stdout),
    );
  });
}

const ICON_SIZES = [16, 32, 48, 64, 128, 256];

let scratch;
let packages;
before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "quarn-package-"));
  packages = path.join(scratch, "packages");
  // CPack strips the program it packs, which takes a while for the test build.
  await run("cpack", ["--config", path.join(buildDir, "CPackConfig.cmake"), "-G", "DEB;TGZ", "-B", packages]);
}, { timeout: 600_000 });
after(() => rm(scratch, { recursive: true, force: true }));

async function findPackage(suffix) {
  const names = (await readdir(packages)).filter((n) => n.endsWith(suffix));
  assert.equal(names.length, 1, `one ${suffix} package in ${names}`);
  return path.join(packages, names[0]);
}

/** The program, the desktop entry and the icons under `prefix`. */
async function assertLaidOut(prefix) {
  const program = await stat(path.join(prefix, "bin/quarn"));
  assert.ok(program.isFile() && program.mode & 0o111, "bin/quarn is an executable file");
  const entry = await readFile(path.join(prefix, "share/applications/live.tolvane.quarn.desktop"), "utf8");
  assert.match(entry, /^Exec=quarn %U$/m);
  assert.match(entry, /^MimeType=inode\/directory;$/m);
  assert.ok((await stat(path.join(prefix, "share/metainfo/live.tolvane.quarn.metainfo.xml"))).size > 0);
  assert.ok((await stat(path.join(prefix, "share/doc/quarn/copyright"))).size > 0);
  assert.ok((await stat(path.join(prefix, "share/doc/quarn/changelog.gz"))).size > 0);
  assert.match(entry, /^Icon=live\.tolvane\.quarn$/m);
  for (const size of ICON_SIZES) {
    const icon = path.join(prefix, `share/icons/hicolor/${size}x${size}/apps/live.tolvane.quarn.png`);
    assert.ok((await stat(icon)).size > 0, icon);
  }
  assert.ok((await stat(path.join(prefix, "share/icons/hicolor/scalable/apps/live.tolvane.quarn.svg"))).size > 0);
}

test("the .deb installs the program, its desktop entry and its icons under /usr", async () => {
  const deb = await findPackage(".deb");
  const root = path.join(scratch, "root");
  await run("dpkg", ["-x", deb, root]);
  await assertLaidOut(path.join(root, "usr"));
  assert.deepEqual(await readdir(root), ["usr"], "nothing outside /usr");
  const service = await readFile(path.join(root, "usr/share/dbus-1/services/org.freedesktop.FileManager1.service"), "utf8");
  assert.match(service, /^Exec=\/usr\/bin\/quarn --gapplication-service$/m);

  const field = async (name) => (await run("dpkg-deb", ["-f", deb, name])).trim();
  assert.equal(await field("Package"), "quarn");
  assert.equal(await field("Version"), projectVersion);
  // The libraries the program links, as dpkg-shlibdeps found them.
  const depends = await field("Depends");
  for (const library of ["libwebkit2gtk-4.1-0", "libgtk-3-0", "libsodium23", "libcurl4"]) {
    assert.match(depends, new RegExp(`(^|, )${library.replace(/[.]/g, "\\.")}( |,|$)`), depends);
  }
});

test("the archive unpacks into ~/.local as a per-user install", async () => {
  const archive = await findPackage(".tar.gz");
  const local = path.join(scratch, "home/.local");
  await mkdir(local, { recursive: true });
  await run("tar", ["-xzf", archive, "-C", local]);
  await assertLaidOut(local);
  assert.deepEqual((await readdir(local)).sort(), ["bin", "share"]);
  // Unpacked into the user's ~/.local, whose absolute path the archive cannot know.
  const service = await readFile(path.join(local, "share/dbus-1/services/org.freedesktop.FileManager1.service"), "utf8");
  assert.match(service, /^Exec=\/bin\/sh -c 'exec "\$HOME\/\.local\/bin\/quarn" "\$@"' quarn --gapplication-service$/m);
});

test("lintian finds no error in the .deb", async () => {
  const deb = await findPackage(".deb");
  // Errors only: the test build's program is not the release's (warnings
  // such as its hardening flags belong to the release build's check).
  const out = await run("lintian", ["--fail-on", "error", "--no-tag-display-limit", deb]).catch((e) => assert.fail(e.message));
  assert.doesNotMatch(out, /^E: /m, out);
});
