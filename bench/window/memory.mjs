// The window's memory (PSS of the program and of every process it started),
// on a private Xvfb:
//   - after start on a small home folder, in the release program, each
//     start measured once its memory settled (the median of RUNS starts);
//   - in the bench build under WebKitWebDriver, which can navigate: after
//     a first round of navigations among folders of 10 to 10000 entries
//     (each once), after NAVIGATIONS (500) navigations more among them, and
//     after opening the folder of about 100000 entries.
// Usage: see run.sh.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";

import { ENTER_FOLDER, fillSmallHome, machineNote, median, printMemory, ROWS_SHOWN, settledMemory, totalPss, verdict } from "../lib.mjs";
import { makeHome, program, startDisplay, startDriver, startGroup, waitFor } from "../../tests/app/harness.mjs";

const [release, wide] = process.argv.slice(2);
const RUNS = Number(process.env.RUNS ?? 3);
const NAVIGATIONS = Number(process.env.NAVIGATIONS ?? 500);
const SIZES = [10, 100, 1000, 3000, 10000];
const MB = 1024;

const webProcessUp = (rows) => rows.some((r) => r.name.startsWith("WebKitWebProces"));

async function releaseAfterStart(display) {
  const profile = await makeHome({ display });
  await fillSmallHome(profile.home);
  const app = startGroup(release, [], { env: profile.env, stdio: "ignore" });
  try {
    return await settledMemory(app.pid, { ready: webProcessUp });
  } finally {
    await app.stopGroup();
    await profile.remove();
  }
}

async function folders(home) {
  const made = [];
  for (const size of SIZES) {
    const folder = path.join(home, "nav", `entries-${size}`);
    await mkdir(folder, { recursive: true });
    for (let i = 0; i < size; i += 500) {
      const names = Array.from({ length: Math.min(500, size - i) }, (_, k) => `file-${i + k}.txt`);
      await Promise.all(names.map((name) => writeFile(path.join(folder, name), "")));
    }
    made.push(folder);
  }
  return made;
}

async function navigations(display) {
  const profile = await makeHome({ display });
  await fillSmallHome(profile.home);
  const targets = await folders(profile.home);
  const driver = await startDriver(profile.env);
  let pid;
  let done = 0;
  try {
    const session = await driver.launch(program("quarn"));
    await waitFor("the home folder's rows", () => session.execute(ROWS_SHOWN, profile.home));
    pid = await session.programPid();
    const go = async (folder) => {
      const asked = await session.execute(ENTER_FOLDER, folder);
      await waitFor(`the rows of ${folder}`, async () => (await session.execute(ROWS_SHOWN, folder)) >= asked, { interval: 20 });
      done++;
    };
    const afterStart = await settledMemory(pid);
    // The first round visits each folder once and ends where the last
    // round ends, so both figures hold the same folder: what grows between
    // them is what the navigations left behind.
    const round = (i) => targets[(i + 1) % targets.length];
    for (let i = 0; i < targets.length; i++) await go(round(i));
    const afterFirst = await settledMemory(pid);
    const began = Date.now();
    const count = Math.ceil(NAVIGATIONS / targets.length) * targets.length;
    for (let i = 0; i < count; i++) await go(round(i));
    const seconds = ((Date.now() - began) / 1000).toFixed(0);
    const afterMany = await settledMemory(pid);
    await go(wide);
    const afterWide = await settledMemory(pid);
    return { afterStart, afterFirst, afterMany, afterWide, seconds, count };
  } catch (error) {
    // A program that died is a finding of its own, not the bench's failure.
    if (!pid) throw error;
    const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => "");
    if (stat !== "" && stat[stat.lastIndexOf(")") + 2] !== "Z") throw error;
    return { ended: `the program ended after ${done} navigations` };
  } finally {
    await driver.stop();
    await profile.remove();
  }
}

const x = await startDisplay();
try {
  const starts = [];
  for (let i = 0; i < RUNS; i++) starts.push(await releaseAfterStart(x.display));
  const middle = median(starts.map(totalPss));
  const start = starts.find((rows) => totalPss(rows) === middle);
  const nav = await navigations(x.display);

  const mb = (rows) => totalPss(rows) / MB;
  console.log(`PSS after start on a small home folder (${release}), the median of ${RUNS} starts:`);
  printMemory(start);
  console.log(`  after start: ${mb(start).toFixed(1)} MB (${verdict(mb(start), 225, "MB")})`);
  console.log(`\nThe bench build (${program("quarn")}) under WebKitWebDriver:`);
  if (nav.ended) {
    console.log(`  ${nav.ended}  MISSED`);
    console.log(`  ${await machineNote()}`);
    process.exit(1);
  }
  console.log(`  after start: ${mb(nav.afterStart).toFixed(1)} MB`);
  console.log(`  after the first round of navigations (each folder once): ${mb(nav.afterFirst).toFixed(1)} MB`);
  const growth = (mb(nav.afterMany) / mb(nav.afterFirst) - 1) * 100;
  console.log(
    `  after ${nav.count} navigations more among folders of ${SIZES.join(", ")} entries (${nav.seconds} s): ` +
      `${mb(nav.afterMany).toFixed(1)} MB, ${growth >= 0 ? "+" : ""}${growth.toFixed(1)}% (${verdict(growth, 10, "%")})`,
  );
  printMemory(nav.afterMany);
  console.log(`  after opening ${wide}: ${mb(nav.afterWide).toFixed(1)} MB (${verdict(mb(nav.afterWide), 300, "MB")})`);
  printMemory(nav.afterWide);
  console.log(`  ${await machineNote()}`);
} finally {
  await x.stop();
}
