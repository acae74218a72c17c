// What the live view costs: the dev host (the same watcher and pacing as the
// window host) at rest with and without a watched folder, and how a burst of
// 10,000 new files in a watched folder is reported. Run by hand:
//
//   node bench/watch/run.mjs        (QUARN_BUILD_DIR defaults to build/; IDLE_S to 10; RUNS to 3)
//
// It measures, with medians over the runs:
//   - the CPU time (user + system, /proc/PID/stat) the idle process spends
//     over IDLE_S seconds, first watching nothing, then with a folder and a
//     repository's .git folder watched;
//   - a burst: 10,000 files made as fast as node can, read from the event
//     stream as a page would: the number of "changed" events, and the time
//     from the first file made to the last event (and from the last file to
//     the last event: how long the view lags behind the end of the burst).
import { spawn } from "node:child_process";
import { closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { once } from "node:events";
import { fileURLToPath } from "node:url";
import { median } from "../lib.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const buildDir = process.env.QUARN_BUILD_DIR ?? path.join(root, "build");
const IDLE_S = Number(process.env.IDLE_S ?? 10);
const RUNS = Number(process.env.RUNS ?? 3);
const BURST = 10_000;
const ticks = 100; // USER_HZ on Linux

async function startHost() {
  const child = spawn(path.join(buildDir, "quarn-devhost"), [], { stdio: ["ignore", "pipe", "inherit"] });
  const [line] = await once(readline.createInterface({ input: child.stdout }), "line");
  const url = new URL(line);
  const token = url.searchParams.get("token");
  return {
    pid: child.pid,
    async invoke(cmd, args) {
      const r = await fetch(url.origin + "/__quarn/invoke", {
        method: "POST",
        headers: { "X-Quarn-Token": token, "Content-Type": "application/json" },
        body: JSON.stringify({ cmd, args }),
      });
      return r.json();
    },
    events(signal) {
      return fetch(url.origin + "/__quarn/events", { headers: { "X-Quarn-Token": token }, signal });
    },
    stop: () => child.kill("SIGTERM"),
  };
}

function cpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticks;
}

async function idleCpu(host) {
  const before = cpuMs(host.pid);
  await new Promise((r) => setTimeout(r, IDLE_S * 1000));
  return cpuMs(host.pid) - before;
}

async function burst(host, folder) {
  const stream = new AbortController();
  const response = await host.events(stream.signal);
  const reader = response.body.getReader();
  await reader.read(); // ": open"
  const times = [];
  const reading = (async () => {
    const decoder = new TextDecoder();
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        const text = decoder.decode(value);
        for (const _ of text.matchAll(/^data: /gm)) times.push(performance.now());
      }
    } catch {
      // aborted
    }
  })();
  const first = performance.now();
  for (let i = 0; i < BURST; i++) closeSync(openSync(path.join(folder, `f-${i}`), "w"));
  const last = performance.now();
  // Quiet for a second: every event has come.
  let seen = -1;
  while (seen !== times.length) {
    seen = times.length;
    await new Promise((r) => setTimeout(r, 1000));
  }
  stream.abort();
  await reading;
  return { events: times.length, total: times.at(-1) - first, lag: times.at(-1) - last, making: last - first };
}

const rows = { idle: [], watching: [], events: [], total: [], lag: [], making: [] };
for (let run = 0; run < RUNS; run++) {
  const work = mkdtempSync(path.join(os.tmpdir(), "quarn-watch-bench-"));
  const folder = path.join(work, "shown");
  mkdirSync(folder);
  mkdirSync(path.join(work, "repo", ".git"), { recursive: true });
  const host = await startHost();
  try {
    // The same request first with nothing to watch: both idle periods follow
    // one call over the same kind of connection.
    await host.invoke("watch:set", { paths: [] });
    await new Promise((r) => setTimeout(r, 1000));
    rows.idle.push(await idleCpu(host));
    const answer = await host.invoke("watch:set", { paths: [folder, path.join(work, "repo", ".git")] });
    if (!answer.ok || answer.ok.limit) throw new Error("watch:set failed: " + JSON.stringify(answer));
    await new Promise((r) => setTimeout(r, 1000));
    rows.watching.push(await idleCpu(host));
    const b = await burst(host, folder);
    for (const key of ["events", "total", "lag", "making"]) rows[key].push(b[key]);
  } finally {
    host.stop();
    rmSync(work, { recursive: true, force: true });
  }
}

const f = (xs) => median(xs).toFixed(0);
console.log(`runs: ${RUNS}, idle period: ${IDLE_S} s, dev host: ${path.join(buildDir, "quarn-devhost")}`);
console.log(`idle CPU, nothing watched:        ${f(rows.idle)} ms over ${IDLE_S} s`);
console.log(`idle CPU, two folders watched:    ${f(rows.watching)} ms over ${IDLE_S} s`);
console.log(`burst of ${BURST} files: made in ${f(rows.making)} ms, ${f(rows.events)} events,`);
console.log(`  first file to last event ${f(rows.total)} ms, last file to last event ${f(rows.lag)} ms`);
