// Shared set-up for the browser tests: the dev host (with the test-only probe
// commands) and Debian's Chromium driven by playwright-core.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdir, mkdtemp, rm, utimes, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { after, before, beforeEach } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = process.env.QUARN_BUILD_DIR ?? path.join(root, "build-test");

/**
 * Starts the dev host; resolves once it printed its URL. `command` (a
 * program and its arguments) starts it some other way, as the Windows
 * suite does under Wine; it then has a minute to start.
 */
export async function startDevhost({ env = {}, program = "tests/quarn-devhost-probe", command } = {}) {
  const [file, ...args] = command ?? [path.join(buildDir, program)];
  const child = spawn(file, args, {
    env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", ...env },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const lines = readline.createInterface({ input: child.stdout });
  const timeout = setTimeout(() => child.kill("SIGTERM"), command ? 60_000 : 30_000);
  const [first] = await Promise.race([
    once(lines, "line"),
    once(child, "exit").then(([code]) => {
      throw new Error(`the dev host exited early (${code})`);
    }),
  ]);
  clearTimeout(timeout);
  const url = new URL(first);
  return {
    url: url.href,
    origin: url.origin,
    port: Number(url.port),
    token: url.searchParams.get("token"),
    pid: child.pid,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        await once(child, "exit");
      }
    },
  };
}

/** Chromium; `scrollbars` keeps the classic scrollbars that headless runs hide. */
export async function launchChromium({ scrollbars = false } = {}) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    ignoreDefaultArgs: scrollbars ? ["--hide-scrollbars"] : [],
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// --- fixtures and the page --------------------------------------------------------

/**
 * Builds a tree under a fresh temporary folder. `shape` maps names to a
 * sub-tree (an object, whose own `days` sets its modification time), file
 * text (a string), or { text, days } for a file last modified `days` ago.
 * Returns the folder and a remover.
 */
export async function makeTree(shape) {
  const root = await mkdtemp(path.join(os.tmpdir(), "quarn-e2e-"));
  await fill(root, shape);
  return { root, remove: () => rm(root, { recursive: true, force: true }) };
}

async function fill(folder, shape) {
  const stamps = [];
  for (const [name, value] of Object.entries(shape)) {
    if (name === "days") continue;
    const at = path.join(folder, name);
    if (typeof value === "string") await writeFile(at, value);
    else if ("text" in value) {
      await writeFile(at, value.text);
      const when = new Date(Date.now() - value.days * 86_400_000);
      await utimes(at, when, when);
    } else {
      await mkdir(at);
      await fill(at, value);
      if (value.days !== undefined) stamps.push([at, value.days]);
    }
  }
  for (const [at, days] of stamps) {
    const when = new Date(Date.now() - days * 86_400_000);
    await utimes(at, when, when);
  }
}

/** A new page on the dev host, started, with `storage` seeded ("quarn." + key → value). */
export async function openQuarn(
  browser,
  host,
  { storage = {}, viewport = { width: 1280, height: 800 }, colorScheme, plainReplies = false } = {},
) {
  const page = await browser.newPage({ viewport, colorScheme });
  if (plainReplies) await askForPlainReplies(page);
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(host.url);
  await started(page);
  if (Object.keys(storage).length > 0) {
    await page.evaluate((items) => {
      for (const [key, value] of Object.entries(items)) localStorage.setItem("quarn." + key, JSON.stringify(value));
    }, storage);
    await page.reload();
    await started(page);
  }
  return page;
}

/**
 * The hooks most page suites share: a fixture tree made from `shape` whose
 * "home" folder is HOME, one dev host and one Chromium for the file, and a
 * new page before every test. `open` opens it (by default: the home folder
 * with empty storage). Returns the live handles, filled in by the hooks.
 */
export function pageSuite(shape, { open, env = {} } = {}) {
  const suite = { tree: null, home: null, host: null, browser: null, page: null };
  before(async () => {
    suite.tree = await makeTree(shape);
    suite.home = path.join(suite.tree.root, "home");
    // The freedesktop Trash lives under the fixture's home as well.
    suite.host = await startDevhost({
      env: { HOME: suite.home, XDG_DATA_HOME: path.join(suite.home, ".local/share"), ...env },
    });
    suite.browser = await launchChromium();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.host?.stop();
    await suite.tree?.remove();
  });
  beforeEach(async () => {
    await suite.page?.close();
    suite.page = open ? await open(suite) : await openAtHome(suite);
  });
  return suite;
}

async function openAtHome({ browser, host }) {
  const page = await openQuarn(browser, host);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await at(page, "home");
  return page;
}

/**
 * Has Chromium ask for uncompressed replies. The dev host's HTTP library
 * compresses a reply with Brotli whenever the browser accepts it, which
 * takes about a minute for the 18 MB listing of 100000 entries in the test
 * build; the product's own host never compresses.
 */
export async function askForPlainReplies(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.setExtraHTTPHeaders", { headers: { "Accept-Encoding": "identity" } });
}

export async function started(page) {
  await page.waitForFunction(() => document.documentElement.dataset.started === "1");
  await settled(page);
}

/**
 * Waits for the page's next animation frame. The page draws what a change
 * made stale at the next frame, so after this every change asked for before
 * it is on screen.
 */
export function drawn(page) {
  return within(
    page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done()))),
    15_000,
    "the page drew no frame",
  );
}

/**
 * Holds the page's command requests that `matches` (the request's JSON body)
 * until released, to show what the page does while it waits. `asked`
 * resolves when the first one arrives; a test that fails before releasing
 * lets them through after 20 s, so no request is held past its test.
 */
export async function holdInvoke(page, matches) {
  // The page has started and drawn a frame before its requests are held: on
  // a loaded machine, F5 pressed just after the first listing went
  // unanswered in two runs of four, and never once a frame came between.
  await page.waitForFunction(() => document.documentElement.dataset.started === "1");
  await drawn(page);
  let release;
  const gate = new Promise((done) => {
    release = done;
    setTimeout(done, 20_000).unref();
  });
  let seen;
  const asked = new Promise((done) => (seen = done));
  await page.route("**/__quarn/invoke", async (route) => {
    if (matches(JSON.parse(route.request().postData() ?? "{}"))) {
      seen();
      await gate;
    }
    await route.continue();
  });
  return { asked: within(asked, 15_000, "the page sent no such request"), release: () => release() };
}

/**
 * Fails with `what` when `promise` has not settled within `ms`. Playwright's
 * own waits end after 30 s, but a bare promise (a frame, a request a route
 * holds) would otherwise hang the whole run.
 */
export function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what} within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** Waits until no reload is running (a reload just asked for shows "Loading…" at the next frame). */
export async function settled(page) {
  await drawn(page);
  await page.waitForFunction(() => !document.getElementById("status").textContent.includes("Loading…"));
}

/** The rows drawn: entry names, and "# Title" for date headings. */
export async function rowNames(page) {
  await drawn(page);
  return page.$$eval("#rows .row", (rows) =>
    rows.map((r) => (r.classList.contains("grp") ? "# " + r.textContent : r.querySelector(".t").textContent)),
  );
}

export async function selectedNames(page) {
  await drawn(page);
  return page.$$eval("#rows .row.sel .t", (names) => names.map((n) => n.textContent));
}

/** The breadcrumb labels. */
export async function crumbLabels(page) {
  await drawn(page);
  return page.$$eval("#crumbs .crumb", (crumbs) => crumbs.map((c) => c.textContent));
}

export function row(page, name) {
  return page.locator("#rows .row:not(.grp)", { has: page.locator(".t", { hasText: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`) }) });
}

/** Waits until the location's last crumb reads `label` and the reload finished. */
export async function at(page, label) {
  await page.waitForFunction((l) => [...document.querySelectorAll("#crumbs .crumb")].at(-1)?.textContent === l, label);
  await settled(page);
}

export function storedSetting(page, key) {
  return page.evaluate((k) => JSON.parse(localStorage.getItem("quarn." + k) ?? "null"), key);
}
