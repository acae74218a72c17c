// The window's start, in the real program (the bench build, under
// WebKitWebDriver) on a private Xvfb: from the moment the driver is asked to
// start it to the rows of its first folder drawn, read from the page's
// "quarn:rows" mark. Each start has a fresh profile, as on the first start
// after an install. Usage: see run.sh.
import { fillSmallHome, machineNote, median, ROWS_SHOWN, verdict } from "../lib.mjs";
import { makeHome, program, startDisplay, startDriver, waitFor } from "../../tests/app/harness.mjs";

const [wide, minibrowser] = process.argv.slice(2);
const RUNS = Number(process.env.RUNS ?? 5);

/**
 * Milliseconds from the launch to what `shownAt(session, home)` answers (the
 * moment, in ms since the epoch, the wanted thing was on screen), and to
 * the page's document starting to load and its scripts having run: where
 * the time went, the engine's start or the page's.
 */
async function timeStart(display, binary, args, shownAt) {
  const profile = await makeHome({ display });
  await fillSmallHome(profile.home);
  const driver = await startDriver(profile.env);
  try {
    const launched = Date.now();
    const session = await driver.launch(binary, args);
    const shown = await waitFor("the first rows", () => shownAt(session, profile.home), { interval: 50 });
    const page = await session.execute(`
      const nav = performance.getEntriesByType("navigation")[0];
      return [performance.timeOrigin, performance.timeOrigin + (nav ? nav.domContentLoadedEventEnd : 0)];`);
    return { ms: shown - launched, document: page[0] - launched, scripts: page[1] - launched };
  } finally {
    await driver.stop();
    await profile.remove();
  }
}

const rowsOf = (folder) => (session, home) => session.execute(ROWS_SHOWN, folder ?? home);
// WebKit alone: its own small browser loading an empty page. No file
// manager stands beside this bench; this is the floor any window of this
// engine starts from.
const blankLoaded = (session) =>
  session.execute(`
    const nav = performance.getEntriesByType("navigation")[0];
    return document.readyState === "complete" ? performance.timeOrigin + (nav ? nav.loadEventEnd : 0) : null;`);

const x = await startDisplay();
try {
  const cases = [
    { what: "start to the home folder's rows", args: [], shown: rowsOf(null), goal: 500 },
    { what: `start on ${wide} to its rows`, args: [wide], shown: rowsOf(wide), goal: 1500 },
  ];
  const rows = [];
  for (const c of cases) {
    const times = [];
    await timeStart(x.display, program("quarn"), c.args, c.shown); // warm-up: the disk cache
    for (let i = 0; i < RUNS; i++) times.push(await timeStart(x.display, program("quarn"), c.args, c.shown));
    rows.push({ ...c, times: times.map((t) => t.ms), document: times.map((t) => t.document), scripts: times.map((t) => t.scripts) });
  }
  if (minibrowser) {
    const times = [];
    for (let i = 0; i <= RUNS; i++) {
      const { ms } = await timeStart(x.display, minibrowser, [], blankLoaded);
      if (i > 0) times.push(ms);
    }
    rows.push({ what: "peer: WebKit's MiniBrowser to an empty page loaded", times });
  }
  console.log(`The window's start (${program("quarn")}), median of ${RUNS} starts, each with a fresh profile:`);
  for (const { what, times, goal, document, scripts } of rows) {
    const m = Math.round(median(times));
    console.log(`  ${what}: ${m} ms${goal ? ` (${verdict(m, goal)})` : ""}   runs: ${times.map(Math.round).join(" ")}`);
    if (document) {
      console.log(`    its page's document began at ${Math.round(median(document))} ms, its scripts had run at ${Math.round(median(scripts))} ms`);
    }
  }
  console.log(`  ${await machineNote()}`);
} finally {
  await x.stop();
}
