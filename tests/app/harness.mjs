// Runs the real program under Xvfb and drives it with WebKitWebDriver over
// W3C WebDriver (plain HTTP through fetch). Everything started here runs in a
// process group of its own and is stopped by that group's id, also when a
// test fails or the test process exits early.
import { execFile, spawn } from "node:child_process";
import { once } from "node:events";
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = process.env.QUARN_BUILD_DIR ?? path.join(root, "build-test");

/** A program of the test build: "quarn" or "quarn-probe". */
export const program = (name = "quarn") => path.join(buildDir, name);

// Generous: a slow shared machine, and the test build runs under ASan.
const START_MS = 60_000;
const STOP_MS = 10_000;

// --- processes ------------------------------------------------------------------

const groups = new Set();
process.on("exit", () => {
  for (const pgid of groups) signalGroup(pgid, "SIGKILL");
});
// An interrupted run still ends what it started (the groups are detached,
// so the terminal's signal does not reach them).
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => process.exit(130));

function signalGroup(pgid, signal) {
  try {
    process.kill(-pgid, signal);
  } catch {
    // the group is gone already
  }
}

/** Live (not zombie) members of a process group, with their parents. */
async function groupMembers(pgid) {
  const members = [];
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = await readFile(`/proc/${name}/stat`, "utf8");
    } catch {
      continue;
    }
    // pid (comm) state ppid pgrp ...; comm may hold spaces and parentheses.
    const [state, ppid, pgrp] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(pgrp) === pgid && state !== "Z") members.push({ pid: Number(name), ppid: Number(ppid) });
  }
  return members;
}

export async function waitFor(what, probe, { timeout = START_MS, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

/** Starts `command` as the leader of a new process group; `stopGroup()` ends the group. */
export function startGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  groups.add(child.pid);
  child.exited = once(child, "exit").then(([code, signal]) => ({ code, signal }));
  child.stopGroup = async () => {
    signalGroup(child.pid, "SIGTERM");
    const gone = await waitFor("the processes to end", async () => (await groupMembers(child.pid)).length === 0, {
      timeout: STOP_MS,
    }).catch(() => false);
    if (!gone) signalGroup(child.pid, "SIGKILL");
    await child.exited;
    groups.delete(child.pid);
  };
  return child;
}

export function run(command, args, env) {
  return new Promise((resolve, reject) => {
    execFile(command, args, { env, timeout: START_MS }, (error, stdout, stderr) =>
      error ? reject(new Error(`${command} ${args.join(" ")}: ${error.message}\n${stderr}`)) : resolve(stdout),
    );
  });
}

// --- display and profile -----------------------------------------------------------

/** A private X server; Xvfb itself picks a free display number. */
export async function startDisplay() {
  const xvfb = startGroup("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  let text = "";
  const display = await Promise.race([
    new Promise((resolve) => {
      xvfb.stdio[3].on("data", (chunk) => {
        text += chunk;
        if (text.includes("\n")) resolve(`:${text.trim()}`);
      });
    }),
    xvfb.exited.then(({ code }) => {
      throw new Error(`Xvfb exited at start (${code})`);
    }),
  ]);
  return { display, stop: () => xvfb.stopGroup() };
}

/** A fresh HOME with its XDG folders, and the environment to run Quarn in it. */
export async function makeHome({ display, env = {} } = {}) {
  const home = await mkdtemp(path.join(os.tmpdir(), "quarn-app-"));
  const runtime = path.join(home, ".run");
  await mkdir(runtime, { mode: 0o700 });
  const base = { ...process.env };
  // No session bus: the host's own desktop must not leak into the tests.
  for (const name of ["DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "GTK_THEME", "DISPLAY"]) delete base[name];
  return {
    home,
    env: {
      ...base,
      ...(display ? { DISPLAY: display } : {}),
      HOME: home,
      XDG_DATA_HOME: path.join(home, ".local/share"),
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      XDG_RUNTIME_DIR: runtime,
      NO_AT_BRIDGE: "1",
      ASAN_OPTIONS: "detect_leaks=0",
      ...env,
    },
    remove: () => rm(home, { recursive: true, force: true }),
  };
}

/**
 * A private D-Bus session bus. It starts no services on demand (the
 * accessibility bus, a real portal): only what a test puts there is there.
 */
export async function startSessionBus() {
  const folder = await mkdtemp(path.join(os.tmpdir(), "quarn-bus-"));
  const config = path.join(folder, "bus.conf");
  await writeFile(
    config,
    `<busconfig>
       <type>session</type>
       <listen>unix:dir=${folder}</listen>
       <auth>EXTERNAL</auth>
       <policy context="default">
         <allow send_destination="*" eavesdrop="true"/>
         <allow eavesdrop="true"/>
         <allow own="*"/>
       </policy>
     </busconfig>`,
  );
  const bus = startGroup("dbus-daemon", [`--config-file=${config}`, "--nofork", "--nopidfile", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await firstLine(bus, "dbus-daemon");
  return {
    address,
    stop: async () => {
      await bus.stopGroup();
      await rm(folder, { recursive: true, force: true });
    },
  };
}

/**
 * The settings portal stand-in (quarn-fake-portal) on the bus at `address`,
 * starting with colour scheme `scheme` (0 none, 1 dark, 2 light).
 */
export async function startFakePortal(address, scheme) {
  const portal = startGroup(program("quarn-fake-portal"), [String(scheme)], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = lineReader(portal.stdout);
  const ready = await Promise.race([lines.next(), portal.exited.then(() => "")]);
  if (ready !== "ready") throw new Error("quarn-fake-portal did not start");
  return {
    /** Changes the setting; resolves once the portal has sent the signal. */
    async set(value) {
      portal.stdin.write(`${value}\n`);
      const answer = await lines.next();
      if (answer !== `changed ${value}`) throw new Error(`quarn-fake-portal answered ${answer}`);
    },
    stop: () => portal.stopGroup(),
  };
}

function lineReader(stream) {
  let text = "";
  const waiting = [];
  stream.on("data", (chunk) => {
    text += chunk;
    let end;
    while ((end = text.indexOf("\n")) >= 0 && waiting.length) {
      const line = text.slice(0, end);
      text = text.slice(end + 1);
      waiting.shift()(line);
    }
  });
  return {
    next: () =>
      new Promise((resolve) => {
        const end = text.indexOf("\n");
        if (end >= 0) {
          const line = text.slice(0, end);
          text = text.slice(end + 1);
          resolve(line);
        } else {
          waiting.push(resolve);
        }
      }),
  };
}

async function firstLine(child, what) {
  const line = await Promise.race([lineReader(child.stdout).next(), child.exited.then(() => "")]);
  if (!line) throw new Error(`${what} exited at start`);
  return line.trim();
}

// --- WebDriver ------------------------------------------------------------------

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function request(url, method = "GET", body = undefined) {
  const response = await fetch(url, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(START_MS),
  });
  const answer = await response.json();
  if (!response.ok) {
    throw new Error(`WebDriver ${method} ${url}: ${answer.value?.error}: ${answer.value?.message}`);
  }
  return answer.value;
}

/**
 * WebKitWebDriver with `env` (the programs it launches inherit it). It sets
 * WEBKIT_INSPECTOR_SERVER for the program; the harness adds "--automation",
 * and the test build enters automation mode only with both.
 */
export async function startDriver(env) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const driver = startGroup("WebKitWebDriver", [`--port=${port}`, "--host=local"], {
      env,
      stdio: ["ignore", "ignore", "inherit"],
    });
    const url = `http://127.0.0.1:${port}`;
    const ready = await Promise.race([
      waitFor("WebKitWebDriver", async () => (await request(`${url}/status`)).ready),
      driver.exited.then(() => false),
    ]);
    if (ready) {
      return {
        url,
        pid: driver.pid,
        /** Launches `binary` (with `args`) under automation; resolves once its page is there. */
        async launch(binary, args = []) {
          const value = await request(`${url}/session`, "POST", {
            capabilities: {
              alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } },
            },
          });
          const session = new Session(url, value.sessionId, driver.pid);
          await waitFor("the page to load", () => session.execute("return document.readyState === 'complete'"));
          return session;
        },
        stop: () => driver.stopGroup(),
      };
    }
    await driver.stopGroup();
    if (attempt === 3) throw new Error("WebKitWebDriver did not start");
  }
}

export class Session {
  constructor(driverUrl, id, driverPid) {
    this.base = `${driverUrl}/session/${id}`;
    this.driverPid = driverPid;
  }

  /** Runs `script` as a function body in the page; a returned promise is awaited. */
  execute(script, ...args) {
    return request(`${this.base}/execute/sync`, "POST", { script, args });
  }

  /** The bridge call's outcome: { ok: value } or { err: text }. */
  invoke(name, args = {}) {
    return this.execute(
      "return window.__quarn.invoke(arguments[0], arguments[1]).then((ok) => ({ ok }), (err) => ({ err }));",
      name,
      args,
    );
  }

  title() {
    return request(`${this.base}/title`);
  }

  navigate(url) {
    return request(`${this.base}/url`, "POST", { url });
  }

  setWindowSize(width, height) {
    return request(`${this.base}/window/rect`, "POST", { width, height });
  }

  innerSize() {
    return this.execute("return [window.innerWidth, window.innerHeight];");
  }

  /** Closes the window the way its close button does. */
  closeWindow() {
    return request(`${this.base}/window`, "DELETE");
  }

  end() {
    return request(this.base, "DELETE").catch(() => {});
  }

  /** The pid of the program the driver launched, while it runs. */
  async programPid() {
    const members = await groupMembers(this.driverPid);
    return members.find((p) => p.ppid === this.driverPid)?.pid;
  }
}

// --- X11 --------------------------------------------------------------------------

/** What a Quarn window is titled: "FOLDER — Quarn" (just "Quarn" before its page names a folder). */
export const QUARN_TITLE = "(^| — )Quarn$";

/** The ids of the program's visible top-level windows whose title matches `pattern`, once there is one. */
export async function findWindows(env, pattern = QUARN_TITLE) {
  const search = () => run("xdotool", ["search", "--sync", "--onlyvisible", "--name", pattern], env);
  // xdotool walks the window tree while the program is still making and
  // dropping its helper windows; one of them can vanish mid-walk (BadWindow).
  // That says nothing about our window, so the search is made again.
  for (let attempt = 1; ; attempt++) {
    try {
      return (await search()).split("\n").filter(Boolean);
    } catch (error) {
      if (attempt >= 5 || !String(error.message).includes("BadWindow")) throw error;
    }
  }
}

/** The id of the program's one visible top-level window whose title matches `pattern`. */
export async function findWindow(env, pattern = QUARN_TITLE) {
  const ids = await findWindows(env, pattern);
  if (ids.length !== 1) throw new Error(`expected one window titled ${pattern}, found ${ids.length}`);
  return ids[0];
}

/** The window's size as the X server has it. */
export async function windowGeometry(env, id) {
  const out = await run("xdotool", ["getwindowgeometry", "--shell", id], env);
  const value = (key) => Number(out.match(new RegExp(`^${key}=(\\d+)$`, "m"))?.[1]);
  return [value("WIDTH"), value("HEIGHT")];
}

/** One pixel of the window, as "#rrggbb". */
export async function pixel(env, id, x, y) {
  const out = await run("/usr/bin/import", ["-window", id, "-crop", `1x1+${x}+${y}`, "txt:-"], env);
  const rgb = out.match(/srgba?\((\d+),(\d+),(\d+)/);
  if (!rgb) throw new Error(`no colour in: ${out}`);
  return `#${rgb.slice(1, 4).map((c) => Number(c).toString(16).padStart(2, "0")).join("")}`;
}

// --- the usual arrangement ------------------------------------------------------

/**
 * Xvfb, a fresh home, WebKitWebDriver and `name` launched by it. `stop()`
 * ends all of it; call it from `after`.
 */
export async function startQuarn({ name = "quarn", env = {} } = {}) {
  const parts = { stops: [] };
  const stop = async () => {
    for (const step of parts.stops.reverse()) await step().catch(() => {});
  };
  try {
    const x = await startDisplay();
    parts.stops.push(x.stop);
    const profile = await makeHome({ display: x.display, env });
    parts.stops.push(profile.remove);
    const driver = await startDriver(profile.env);
    parts.stops.push(driver.stop);
    const session = await driver.launch(program(name));
    parts.stops.push(() => session.end());
    return { display: x.display, env: profile.env, home: profile.home, driver, session, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
