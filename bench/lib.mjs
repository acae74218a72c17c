// Shared helpers for the benchmarks written for Node.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";

/** The middle value (the upper one of an even count). */
export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/**
 * Run in the page (page.evaluate): types `folder` into the path entry and
 * presses Enter; resolves once its rows are drawn, with the moment Enter was
 * pressed (performance.now()) and the milliseconds until the rows were drawn.
 */
export async function enterFolder(folder) {
  const input = document.getElementById("pathInput");
  const status = document.getElementById("status");
  input.value = folder;
  const start = performance.now();
  input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  await new Promise((done) => {
    const check = () => (status.textContent.includes("Loading") ? requestAnimationFrame(check) : done());
    requestAnimationFrame(check);
  });
  await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  return { start, ms: performance.now() - start };
}

/** "goal <= GOAL UNIT", and "MISSED" after it when `value` is over the goal. */
export const verdict = (value, goal, unit = "ms") => `goal <= ${goal} ${unit}${value <= goal ? "" : "  MISSED"}`;

/** How loaded the machine was: quiet, or one core kept busy (bench/lib.sh's start_busy_core). */
export async function machineNote() {
  const load = (await readFile("/proc/loadavg", "utf8")).split(" ").slice(0, 3).join(" ");
  const busy = process.env.QUARN_BUSY_PID;
  return `machine: ${busy ? `one core busy (yes, pid ${busy})` : "quiet"}; load average ${load}`;
}

/** The pids of `pid` and of every process below it. */
async function treePids(pid) {
  const children = await readFile(`/proc/${pid}/task/${pid}/children`, "utf8").catch(() => "");
  const below = await Promise.all(children.split(" ").filter(Boolean).map(treePids));
  return [pid, ...below.flat()];
}

/**
 * The memory of `pid` and every process it started (WebKit's web and network
 * processes), from /proc/PID/smaps_rollup: per process its name, its
 * proportional set size (PSS: each shared page shared out among the
 * processes that map it, so the parts add up to what the program costs) and
 * its private part, in kB. On a busy machine PSS moves with other programs'
 * use of the same libraries; the private part is the steadier figure.
 */
export async function treeMemory(pid) {
  const rows = [];
  for (const p of await treePids(pid)) {
    const [rollup, comm] = await Promise.all([
      readFile(`/proc/${p}/smaps_rollup`, "utf8").catch(() => ""),
      readFile(`/proc/${p}/comm`, "utf8").catch(() => "?"),
    ]);
    const field = (re) => [...rollup.matchAll(re)].reduce((sum, m) => sum + Number(m[1]), 0);
    if (rollup) rows.push({ name: comm.trim(), pss: field(/^Pss:\s+(\d+)/gm), private: field(/^Private_(?:Clean|Dirty):\s+(\d+)/gm) });
  }
  return rows;
}

export const totalPss = (rows) => rows.reduce((sum, r) => sum + r.pss, 0);

/**
 * The tree's memory once it has settled: its total PSS moved by less than
 * 1 MB over `intervalMs` (at most `tries` intervals), after `ready()` holds.
 */
export async function settledMemory(pid, { intervalMs = 2000, tries = 30, ready = async () => true } = {}) {
  let last = -Infinity;
  let rows = [];
  for (let i = 0; i < tries; i++) {
    await new Promise((done) => setTimeout(done, intervalMs));
    rows = await treeMemory(pid);
    const now = totalPss(rows);
    if ((await ready(rows)) && Math.abs(now - last) < 1024) break;
    last = now;
  }
  return rows;
}

/** Prints memory rows (see treeMemory) as a table in MB, with their total. */
export function printMemory(rows) {
  const mb = (kb) => (kb / 1024).toFixed(1).padStart(7);
  console.log("    process                  PSS        private");
  for (const r of rows) console.log(`    ${r.name.padEnd(22)} ${mb(r.pss)} MB ${mb(r.private)} MB`);
  const sum = (key) => rows.reduce((s, r) => s + r[key], 0);
  console.log(`    ${"total".padEnd(22)} ${mb(sum("pss"))} MB ${mb(sum("private"))} MB`);
}

/**
 * A WebDriver script (Session.execute) for the real window: the moment, in
 * ms since the epoch, that the rows of `arguments[0]` were last drawn, or
 * null before. The page leaves one performance mark, "quarn:rows", with the
 * folder it drew (page/src/nav.ts).
 */
export const ROWS_SHOWN = `
  const mark = performance.getEntriesByName("quarn:rows")[0];
  return mark && mark.detail === arguments[0] ? performance.timeOrigin + mark.startTime : null;`;

/**
 * A WebDriver script for the real window: types `arguments[0]` into the path
 * entry and presses Enter; returns the moment (ms since the epoch). Wait for
 * ROWS_SHOWN to pass it: a frame-driven wait in the page (enterFolder) can
 * stall where the window gets no frames, and the page then draws on a timer.
 */
export const ENTER_FOLDER = `
  const input = document.getElementById("pathInput");
  input.value = arguments[0];
  const at = performance.timeOrigin + performance.now();
  input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  return at;`;

/** Fills `home` as a small home folder: a few files and folders, a project among them. */
export async function fillSmallHome(home) {
  for (const folder of ["Documents", "Downloads", "project/src"]) await mkdir(path.join(home, folder), { recursive: true });
  for (let i = 1; i <= 20; i++) await writeFile(path.join(home, `note-${i}.txt`), `note ${i}\n`);
  await writeFile(path.join(home, "project/Cargo.toml"), "[package]\n");
}
