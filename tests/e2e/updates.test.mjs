// The update flows in Chromium against the real dev host and its real
// updater: releases served on 127.0.0.1 by a tiny server of this test, signed
// by minisign with keys made for this run. The last test installs the next
// version over a copy of the dev host and finds that version answering.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { readFileSync } from "node:fs";
import { chmod, copyFile, mkdtemp, readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { after, before, describe, test } from "node:test";

import { laterVersion, lowerVersion, nextVersion, projectVersion } from "../support/version.mjs";
import { buildDir, drawn, launchChromium, openQuarn, startDevhost } from "./harness.mjs";

let keys;
let server;
let browser;
/** What the release server answers, by request path. */
const routes = new Map();

function makeKey(name) {
  const pub = path.join(keys, `${name}.pub`);
  const sec = path.join(keys, `${name}.key`);
  execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: "ignore" });
  return { pub, sec };
}

/**
 * The signature file's text for `file`, made with `key`; its trusted comment
 * names the release as the updater checks it (the served file's name and
 * its version).
 */
function sign(key, file, { legacy = false, name = "program", version = nextVersion } = {}) {
  const sig = `${file}.${path.basename(key.sec)}.minisig`;
  const comment = `timestamp:1765700000\tfile:${name}\tversion:${version}`;
  execFileSync("minisign", ["-S", ...(legacy ? ["-l"] : []), "-s", key.sec, "-m", file, "-x", sig, "-t", comment], {
    stdio: "ignore",
  });
  return readFileSync(sig, "utf8");
}

const url = (p) => `http://127.0.0.1:${server.address().port}${p}`;

function manifest(version, { file = "/program", signature }) {
  return JSON.stringify({
    version,
    notes: "Faster lists",
    pub_date: "2026-12-01T10:00:00Z",
    platforms: { "linux-x86_64": { url: url(file), signature } },
  });
}

let releaseKey;
let otherKey;
let programFile;

before(async () => {
  keys = await mkdtemp(path.join(os.tmpdir(), "quarn-e2e-keys-"));
  releaseKey = makeKey("release");
  otherKey = makeKey("other");
  programFile = path.join(keys, "program");
  await writeFile(programFile, "#!/bin/sh\necho not the next version\n");
  server = http.createServer(async (req, res) => {
    const body = routes.get(req.url);
    if (body === undefined) {
      res.writeHead(404).end();
    } else {
      res.end(typeof body === "function" ? await body() : body);
    }
  });
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  server?.close();
  await rm(keys, { recursive: true, force: true });
});

/** The environment that points a dev host's updater at this test's releases. */
const updaterEnv = (manifestUrl = url("/latest.json")) => ({
  QUARN_TEST_MANIFEST_URL: manifestUrl,
  QUARN_TEST_PUBLIC_KEY: execFileSync("base64", ["-w0", releaseKey.pub], { encoding: "utf8" }),
});

const button = (page) => page.locator("#doUpdate");

/** The notice as shown: its text and whether it is an error, or null when hidden. */
async function shownNotice(page) {
  await drawn(page);
  return page.evaluate(() => {
    const toast = document.getElementById("toast");
    if (toast.classList.contains("hidden") || toast.textContent === "") return null;
    return { text: toast.textContent, error: toast.classList.contains("err") };
  });
}

/** Waits past the silent check at start (3000 ms after the first listing) and its answer. */
const pastTheSilentCheck = (page) => page.waitForTimeout(4500);

describe("with the real updater", () => {
  let host;
  before(async () => {
    host = await startDevhost({ program: "quarn-devhost", env: updaterEnv() });
  });
  after(() => host?.stop());

  test("the silent check at start shows only the button naming the newer version", async () => {
    routes.set("/latest.json", manifest(nextVersion, { signature: sign(releaseKey, programFile) }));
    const page = await openQuarn(browser, host);
    try {
      assert.equal(await button(page).count(), 0, "no button before the check");
      await button(page).waitFor({ timeout: 10_000 });
      assert.equal(await button(page).textContent(), `Update to ${nextVersion} and restart`);
      assert.equal(await shownNotice(page), null, "the silent check shows no notice");
    } finally {
      await page.close();
    }
  });

  for (const [what, version] of [
    ["an equal version", projectVersion],
    ["a lower version", lowerVersion],
    ["a pre-release of the running version", `${projectVersion}-rc.1`],
  ]) {
    test(`${what} offers nothing and the silent check says nothing`, async () => {
      routes.set("/latest.json", manifest(version, { signature: sign(releaseKey, programFile) }));
      const page = await openQuarn(browser, host);
      try {
        await pastTheSilentCheck(page);
        assert.equal(await button(page).count(), 0);
        assert.equal(await shownNotice(page), null);
      } finally {
        await page.close();
      }
    });
  }

  test("the palette's check shows its notice: available, up to date, or the red failure", async () => {
    routes.set("/latest.json", manifest(nextVersion, { signature: sign(releaseKey, programFile) }));
    const page = await openQuarn(browser, host);
    const checkFromPalette = async () => {
      await page.evaluate(() => (document.getElementById("toast").textContent = ""));
      await page.keyboard.press("Control+Shift+P");
      await page.keyboard.type("check for updates");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("toast").textContent !== "", null, { timeout: 15_000 });
      return shownNotice(page);
    };
    try {
      await pastTheSilentCheck(page);
      assert.deepEqual(await checkFromPalette(), { text: `Version ${nextVersion} is available`, error: false });
      assert.equal(await button(page).textContent(), `Update to ${nextVersion} and restart`);

      routes.set("/latest.json", manifest(projectVersion, { signature: sign(releaseKey, programFile) }));
      assert.deepEqual(await checkFromPalette(), { text: "Quarn is up to date", error: false });

      routes.delete("/latest.json");
      const failed = await checkFromPalette();
      assert.equal(failed.error, true);
      assert.match(failed.text, /^Couldn't check for updates: 127\.0\.0\.1 answered HTTP 404 /);
    } finally {
      await page.close();
    }
  });

  test("an install that fails verification shows the red notice and keeps the button", async () => {
    routes.set("/program", () => readFile(programFile));
    routes.set("/latest.json", manifest(nextVersion, { signature: sign(otherKey, programFile) }));
    const devhost = path.join(buildDir, "quarn-devhost");
    const before = await stat(devhost);
    const page = await openQuarn(browser, host);
    try {
      await button(page).waitFor({ timeout: 10_000 });
      await button(page).click();
      await page.waitForFunction(() => document.getElementById("toast").classList.contains("err"));
      const shown = await shownNotice(page);
      assert.equal(shown.error, true);
      assert.match(shown.text, /^Update failed: the program was signed with another key \(key id [0-9A-F]+, expected [0-9A-F]+\)$/);
      assert.equal(await button(page).textContent(), `Update to ${nextVersion} and restart`, "the button stays");
      const after = await stat(devhost);
      assert.deepEqual([after.ino, after.size, after.mtimeMs], [before.ino, before.size, before.mtimeMs]);

      // A second click tries again, and the download's own failure shows the same way.
      routes.delete("/program");
      await button(page).click();
      await page.waitForFunction(() => document.getElementById("toast").textContent.includes("HTTP 404"));
      assert.equal((await shownNotice(page)).text, `Update failed: 127.0.0.1 answered HTTP 404 for ${url("/program")}`);
      assert.equal(await button(page).count(), 1);
    } finally {
      await page.close();
    }
  });
});

test("an unreachable manifest address at start shows nothing", async () => {
  const closed = http.createServer();
  closed.listen(0, "127.0.0.1");
  await once(closed, "listening");
  const port = closed.address().port;
  closed.close();
  const host = await startDevhost({
    program: "quarn-devhost",
    env: updaterEnv(`http://127.0.0.1:${port}/latest.json`),
  });
  const page = await openQuarn(browser, host);
  try {
    await pastTheSilentCheck(page);
    assert.equal(await button(page).count(), 0);
    assert.equal(await shownNotice(page), null);
    // The same check, asked directly, does fail, so the silence is the page's.
    const answer = await page.evaluate(() => window.__quarn.invoke("updater:check", {}).then(() => "ok", (e) => e));
    assert.match(answer, /^couldn't reach 127\.0\.0\.1: /);
  } finally {
    await page.close();
    await host.stop();
  }
});

test("a version with markup is shown as plain text in the button", async () => {
  const version = `9.9.9-<img src=x onerror="window.pwned=1">&amp;`;
  const host = await startDevhost({ env: { QUARN_PROBE_UPDATE_VERSION: version } });
  const page = await openQuarn(browser, host);
  try {
    await button(page).waitFor({ timeout: 10_000 });
    // Cut to a button's worth, as text.
    assert.equal(await button(page).textContent(), `Update to ${version.slice(0, 31)}… and restart`);
    assert.equal(await page.locator("#doUpdate img, #status img").count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
  } finally {
    await page.close();
    await host.stop();
  }
});

test("a very long pre-release version is cut, and the button stays a button's width", async () => {
  // As long as one environment variable may be (the probe host reads it from one).
  const version = `1.0.0-${"a".repeat(120_000)}`;
  const host = await startDevhost({ env: { QUARN_PROBE_UPDATE_VERSION: version } });
  const page = await openQuarn(browser, host);
  try {
    await button(page).waitFor({ timeout: 10_000 });
    assert.equal(await button(page).textContent(), `Update to 1.0.0-${"a".repeat(25)}… and restart`);
    const width = await button(page).evaluate((b) => b.getBoundingClientRect().width);
    assert.ok(width < 400, `the button is ${width} px wide`);
  } finally {
    await page.close();
    await host.stop();
  }
});

test("the install replaces a copy of the dev host with the next version, which answers after the restart", async () => {
  const folder = await mkdtemp(path.join(os.tmpdir(), "quarn-e2e-install-"));
  const copy = path.join(folder, "quarn-devhost");
  await copyFile(path.join(buildDir, "quarn-devhost"), copy);
  const next = path.join(buildDir, "tests/quarn-devhost-next");
  const nextBytes = await readFile(next);
  routes.set("/next", nextBytes);
  routes.set("/latest.json", manifest(nextVersion, { file: "/next", signature: sign(releaseKey, next, { legacy: true, name: "next" }) }));
  await chmod(copy, 0o751);

  const child = spawn(copy, [], {
    env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", ...updaterEnv() },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const nextLine = () =>
    Promise.race([
      lines.next().then((r) => r.value),
      new Promise((_, reject) => setTimeout(() => reject(new Error("the dev host printed no address")), 60_000)),
    ]);
  let page;
  try {
    const first = new URL(await nextLine());
    const host = { url: first.href };
    page = await openQuarn(browser, host);
    await button(page).waitFor({ timeout: 10_000 });
    await button(page).click();
    assert.deepEqual(await shownNotice(page), { text: "Downloading update…", error: false });

    // The restarted program prints its own address: same process, new file.
    const second = new URL(await nextLine());
    assert.equal(child.exitCode, null, "the process was replaced, not ended");
    assert.deepEqual(await readFile(copy), nextBytes);
    assert.equal((await stat(copy)).mode & 0o7777, 0o751);
    assert.deepEqual(await readdir(folder), ["quarn-devhost"], "no temporary file stays behind");

    routes.set("/latest.json", manifest(laterVersion, { file: "/next", signature: sign(releaseKey, next, { name: "next", version: laterVersion }) }));
    const response = await fetch(`${second.origin}/__quarn/invoke`, {
      method: "POST",
      headers: { "X-Quarn-Token": second.searchParams.get("token") },
      body: JSON.stringify({ cmd: "updater:check", args: {} }),
    });
    const { ok } = await response.json();
    assert.equal(ok.currentVersion, nextVersion);
    assert.equal(ok.version, laterVersion);
  } finally {
    await page?.close();
    if (child.exitCode === null) {
      child.kill("SIGTERM");
      await once(child, "exit");
    }
    await rm(folder, { recursive: true, force: true });
  }
});

test("a new version that cannot start is rolled back: the restart starts the previous program again", async () => {
  const folder = await mkdtemp(path.join(os.tmpdir(), "quarn-e2e-rollback-"));
  const copy = path.join(folder, "quarn-devhost");
  await copyFile(path.join(buildDir, "quarn-devhost"), copy);
  await chmod(copy, 0o751);
  const before = await readFile(copy);
  // A whole program of this system, correctly signed for this release, that
  // fails as soon as it runs.
  const broken = path.join(keys, "broken");
  await writeFile(
    broken,
    Buffer.concat([
      await readFile(path.join(buildDir, "tests/quarn_test_release")),
      Buffer.from(`\nquarn-test-version=${nextVersion}\nquarn-test-start=fails\n`),
    ]),
  );
  routes.set("/broken", () => readFile(broken));
  routes.set("/latest.json", manifest(nextVersion, { file: "/broken", signature: sign(releaseKey, broken, { name: "broken" }) }));

  const child = spawn(copy, [], {
    env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", ...updaterEnv() },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let errors = "";
  child.stderr.on("data", (chunk) => (errors += chunk));
  const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const nextLine = () =>
    Promise.race([
      lines.next().then((r) => r.value),
      new Promise((_, reject) => setTimeout(() => reject(new Error("the dev host printed no address")), 60_000)),
    ]);
  let page;
  try {
    const first = new URL(await nextLine());
    page = await openQuarn(browser, { url: first.href });
    await button(page).waitFor({ timeout: 10_000 });
    await button(page).click();

    // The same process starts again, from the previous program put back.
    const second = new URL(await nextLine());
    assert.equal(child.exitCode, null, "the process was replaced, not ended");
    assert.match(errors, /the new version of Quarn could not start \(it ended with code 1\); the previous version was put back/);
    assert.ok((await readFile(copy)).equals(before), "the previous program is back");
    assert.equal((await stat(copy)).mode & 0o7777, 0o751);
    assert.deepEqual(await readdir(folder), ["quarn-devhost"]);
    const response = await fetch(`${second.origin}/__quarn/invoke`, {
      method: "POST",
      headers: { "X-Quarn-Token": second.searchParams.get("token") },
      body: JSON.stringify({ cmd: "updater:check", args: {} }),
    });
    const { ok } = await response.json();
    assert.equal(ok.currentVersion, projectVersion);
  } finally {
    await page?.close();
    if (child.exitCode === null) {
      child.kill("SIGTERM");
      await once(child, "exit");
    }
    await rm(folder, { recursive: true, force: true });
  }
});
