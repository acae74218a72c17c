// Benchmark of the command bridge in the real WebKitGTK program: quarn-probe
// (test build) under Xvfb, driven by WebKitWebDriver.
//
//   bench/bridge/run.sh        BUSY=1 bench/bridge/run.sh        RUNS=5 (default)
//
// run.sh measures the bench build (build-bench/: the test build without
// sanitizers); QUARN_BUILD_DIR names another.
//
// quarn-probe exists only where automation is built in, the test build. Its
// AddressSanitizer replaces malloc for all of WebKit's UI process as well and
// makes every figure two to three times slower, so measure a test build made
// without sanitizers when one is there; the script says when it measured a
// sanitized one.
//
// It measures, with medians over the runs:
//   - 1000 small sequential calls: a worker command (probe_sleep {ms: 0}) and
//     a refusal answered on the main thread (an unknown command);
//   - a 16 MB worker reply (probe_records, 100000 records): from the moment
//     the command finished to the page holding the parsed array, and the
//     whole call;
//   - the longest time the GTK main loop was blocked meanwhile (quarn-probe's
//     heartbeat beats every millisecond; its longest gap is reported), and
//     the same gap with the program idle, for comparison. On a busy machine
//     a gap may only mean the process was not scheduled, so the most CPU
//     time the main thread spent between two beats is reported too: that is
//     the loop's own work.
// Goals: 1000 small calls <= 0.25 s; the big reply's whole call <= 0.5 s
// with <= 50 ms of main-loop blocking.
//
// Everything runs twice: with WebKit's default painting, which under Xvfb
// (no GPU) is GPU painting emulated by Mesa's software renderer and takes a
// core of this machine whenever the page is busy, and with CPU painting
// (WEBKIT_SKIA_ENABLE_CPU_RENDERING=1), closer to what a desktop with a GPU
// leaves for the bridge.
import { readFile } from "node:fs/promises";

import { machineNote, verdict } from "../lib.mjs";
import { startQuarn } from "../../tests/app/harness.mjs";

const RUNS = Number(process.env.RUNS ?? 5);

const SMALL_CALLS = `return (async () => {
  const call = arguments[0] === "worker"
    ? () => window.__quarn.invoke("probe_sleep", { ms: 0 })
    : () => window.__quarn.invoke("no_such_command", {}).catch((e) => e);
  await window.__quarn.invoke("probe_heartbeat_reset", {});
  const start = performance.now();
  for (let i = 0; i < 1000; i++) await call();
  const ms = performance.now() - start;
  const beat = await window.__quarn.invoke("probe_heartbeat", {});
  return { ms, blocked: beat.max_gap_ms, busy: beat.max_busy_ms };
})();`;

const BIG_REPLY = `return (async () => {
  await window.__quarn.invoke("probe_heartbeat_reset", {});
  const start = Date.now();
  const records = await window.__quarn.invoke("probe_records", { count: 100000 });
  const end = Date.now();
  const beat = await window.__quarn.invoke("probe_heartbeat", {});
  if (records.length !== 100000) throw new Error("short reply: " + records.length);
  return { delivery: end - beat.records_end_ms, whole: end - start, blocked: beat.max_gap_ms, busy: beat.max_busy_ms };
})();`;

const IDLE = `return (async () => {
  await window.__quarn.invoke("probe_heartbeat_reset", {});
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const beat = await window.__quarn.invoke("probe_heartbeat", {});
  return { blocked: beat.max_gap_ms, busy: beat.max_busy_ms };
})();`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function report(rows, what, samples, key, goal) {
  const values = samples.map((s) => s[key]);
  const m = median(values);
  rows.push({
    measure: what,
    "median ms": Math.round(m * 10) / 10,
    "runs ms": values.map((v) => Math.round(v)).join(" "),
    goal: goal === undefined ? "" : verdict(m, goal),
  });
}

async function measure(title, env) {
  const quarn = await startQuarn({ name: "quarn-probe", env });
  try {
    const maps = await readFile(`/proc/${await quarn.session.programPid()}/maps`, "utf8");
    if (maps.includes("libasan")) console.log("\nNote: this quarn-probe runs under AddressSanitizer; expect slower figures.");
    const run = async (script, ...args) => {
      const samples = [];
      for (let i = 0; i < RUNS; i++) samples.push(await quarn.session.execute(script, ...args));
      return samples;
    };
    await quarn.session.execute(SMALL_CALLS, "worker"); // warm-up: threads, caches, the JIT

    const idle = await run(IDLE);
    const worker = await run(SMALL_CALLS, "worker");
    const refusal = await run(SMALL_CALLS, "main");
    const big = await run(BIG_REPLY);

    const rows = [];
    report(rows, "main loop blocked while idle (1 s)", idle, "blocked");
    report(rows, "  its CPU time between two beats", idle, "busy");
    report(rows, "1000 worker calls, sequential", worker, "ms", 250);
    report(rows, "  main loop blocked meanwhile", worker, "blocked");
    report(rows, "1000 refusals on the main thread, sequential", refusal, "ms", 250);
    report(rows, "16 MB reply: command end -> parsed in the page", big, "delivery");
    report(rows, "16 MB reply: whole call", big, "whole", 500);
    report(rows, "16 MB reply: main loop blocked meanwhile", big, "blocked", 50);
    report(rows, "  its CPU time between two beats", big, "busy");
    console.log(`\n${title}: quarn-probe under Xvfb, ${RUNS} runs each; ${await machineNote()}`);
    console.table(rows);
  } finally {
    await quarn.stop();
  }
}

await measure("Default painting", {});
await measure("CPU painting", { WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" });
