// The real program updates itself: a copy of it in a temporary folder finds
// the next version in a manifest served on 127.0.0.1, installs it over
// itself from the status bar's button, restarts, and the next version
// answers with the page's storage intact. WebKitWebDriver attaches to the
// running program (--target), so it can attach again after the restart.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { randomUUID } from "node:crypto";
import { once } from "node:events";
import { chmod, copyFile, mkdir, mkdtemp, readdir, readFile, rm, stat } from "node:fs/promises";
import { readFileSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { laterVersion, nextVersion } from "../support/version.mjs";
import { makeHome, program, Session, startDisplay, waitFor } from "./harness.mjs";

const started = [];
let display;
let profile;
let folder;
let server;
const routes = new Map();

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

/** Starts `command` in a process group of its own, ended by its id in `after`. */
function startGroup(command, args, env) {
  const child = spawn(command, args, { env, detached: true, stdio: ["ignore", "ignore", "inherit"] });
  child.exited = once(child, "exit");
  started.push(child);
  return child;
}

async function stopGroup(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, "SIGTERM");
  } catch {
    return;
  }
  const killer = setTimeout(() => {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // gone meanwhile
    }
  }, 10_000);
  await child.exited;
  clearTimeout(killer);
}

/** A WebDriver session on the program already listening at `inspector`. */
async function attach(inspector) {
  const port = await freePort();
  const driver = startGroup("WebKitWebDriver", [`--port=${port}`, `--target=${inspector}`], process.env);
  const url = `http://127.0.0.1:${port}`;
  const id = await waitFor("a WebDriver session on the running program", async () => {
    const response = await fetch(`${url}/session`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ capabilities: { alwaysMatch: {} } }),
    });
    return (await response.json()).value?.sessionId;
  });
  const session = new Session(url, id, driver.pid);
  await waitFor("the page to start", () => session.execute("return document.documentElement.dataset.started === '1';"));
  return { session, driver };
}

before(async () => {
  display = await startDisplay();
  folder = await mkdtemp(path.join(os.tmpdir(), "quarn-update-"));
  server = http.createServer((req, res) => {
    const body = routes.get(req.url);
    if (body === undefined) res.writeHead(404).end();
    else res.end(body);
  });
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
});

after(async () => {
  for (const child of started.reverse()) await stopGroup(child);
  server?.close();
  await profile?.remove();
  await display?.stop();
  await rm(folder, { recursive: true, force: true });
});

test("the program installs the next version over itself, restarts, and the next version answers", { timeout: 600_000 }, async () => {
  // Keys made for this run; the release is the next version of the program.
  const pub = path.join(folder, "release.pub");
  const sec = path.join(folder, "release.key");
  execFileSync("minisign", ["-G", "-W", "-p", pub, "-s", sec], { stdio: "ignore" });
  const next = program("quarn-next");
  // The trusted comment names the release: the served file and its version.
  const comment = `timestamp:1765700000\tfile:quarn\tversion:${nextVersion}`;
  execFileSync("minisign", ["-S", "-s", sec, "-m", next, "-x", path.join(folder, "next.minisig"), "-t", comment], {
    stdio: "ignore",
  });
  const url = (p) => `http://127.0.0.1:${server.address().port}${p}`;
  const manifest = (version) =>
    JSON.stringify({
      version,
      platforms: {
        "linux-x86_64": { url: url("/quarn"), signature: readFileSync(path.join(folder, "next.minisig"), "utf8") },
      },
    });
  const nextBytes = await readFile(next);
  routes.set("/quarn", nextBytes);
  routes.set("/latest.json", manifest(nextVersion));

  const bin = path.join(folder, "bin");
  await mkdir(bin);
  const copy = path.join(bin, "quarn");
  await copyFile(program("quarn"), copy);
  await chmod(copy, 0o755);

  const inspector = `127.0.0.1:${await freePort()}`;
  profile = await makeHome({
    display: display.display,
    env: {
      WEBKIT_INSPECTOR_SERVER: inspector,
      QUARN_TEST_MANIFEST_URL: url("/latest.json"),
      QUARN_TEST_PUBLIC_KEY: execFileSync("base64", ["-w0", pub], { encoding: "utf8" }),
    },
  });
  const quarn = startGroup(copy, ["--automation"], profile.env);

  const first = await attach(inspector);
  const stored = randomUUID();
  await first.session.execute("localStorage.setItem('quarn.test', arguments[0]);", stored);
  await waitFor("the update button from the check at start", () =>
    first.session.execute("return document.getElementById('doUpdate')?.textContent;"),
  ).then((label) => assert.equal(label, `Update to ${nextVersion} and restart`));
  await first.session.execute("document.getElementById('doUpdate').click();");

  // The file is the next version, whole, with its mode, and nothing beside it.
  await waitFor("the program file to be replaced", async () => (await stat(copy)).size === nextBytes.length, {
    timeout: 120_000,
  });
  assert.ok((await readFile(copy)).equals(nextBytes));
  assert.equal((await stat(copy)).mode & 0o7777, 0o755);

  // The same process, started anew from the new file, which no longer
  // needs the previous program the install kept beside it.
  await stopGroup(first.driver);
  routes.set("/latest.json", manifest(laterVersion));
  const second = await attach(inspector);
  assert.equal(quarn.exitCode, null, "the process was replaced, not ended");
  assert.deepEqual(await readdir(bin), ["quarn"]);
  const answer = await second.session.invoke("updater:check");
  assert.equal(answer.ok?.currentVersion, nextVersion, JSON.stringify(answer));
  assert.equal(answer.ok?.version, laterVersion);
  assert.equal(await second.session.execute("return localStorage.getItem('quarn.test');"), stored);
});
