// The listing of a repository folder in the page, with the git letters on
// and off: navigation until the rows are on screen, and (letters on) until
// the first letter is on screen, in Chromium against the release dev host.
// Blocks of navigations with the letters off and on alternate in each round,
// so both see the same load.
// Usage: node bench/git_status/page.mjs FOLDER [RUNS]   (see run.sh)
import path from "node:path";
import { askForPlainReplies, launchChromium, startDevhost, started } from "../../tests/e2e/harness.mjs";
import { enterFolder, median } from "../lib.mjs";

const folder = path.resolve(process.argv[2] ?? "");
const runs = Number(process.argv[3] ?? 7);
const rounds = 3;

const host = await startDevhost({ program: "quarn-devhost", env: { HOME: path.dirname(folder) } });
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await askForPlainReplies(page);
  await page.goto(host.url);

  /** Navigates from the parent to the folder: ms until its rows are drawn, and until a letter is. */
  const navigate = async () => {
    await page.evaluate(enterFolder, path.dirname(folder));
    // The parent's own letters, if any, come before the next listing.
    await page.waitForTimeout(300);
    const { start, ms: rows } = await page.evaluate(enterFolder, folder);
    const letters = await page.evaluate(async (start) => {
      if (localStorage.getItem("quarn.gitStatus") === "false") return null;
      const until = performance.now() + 5000;
      while (!document.querySelector("#rows .row[data-git]") && performance.now() < until) {
        await new Promise((done) => requestAnimationFrame(done));
      }
      return document.querySelector("#rows .row[data-git]") ? performance.now() - start : null;
    }, start);
    return { rows, letters };
  };

  const setLetters = async (on) => {
    await page.evaluate((v) => localStorage.setItem("quarn.gitStatus", v), JSON.stringify(on));
    await page.reload();
    await started(page);
  };

  const off = [];
  const on = [];
  const letters = [];
  for (let round = 0; round < rounds; round++) {
    for (const mode of [false, true]) {
      await setLetters(mode);
      await navigate(); // a first navigation warms the page's code paths
      for (let i = 0; i < runs; i++) {
        const r = await navigate();
        if (!mode) off.push(r.rows);
        else {
          on.push(r.rows);
          if (r.letters === null) throw new Error("no git letter appeared within 5 s");
          letters.push(r.letters);
        }
      }
    }
  }

  const f = (x) => x.toFixed(0);
  console.log(`in the page (Chromium, release dev host), median of ${rounds} x ${runs} navigations each`);
  console.log(`  rows on screen, letters off: ${f(median(off))} ms`);
  console.log(
    `  rows on screen, letters on:  ${f(median(on))} ms (${(median(on) / median(off)).toFixed(2)}x letters off; goal <= 1.3x)`,
  );
  console.log(`  the letters on screen:       ${f(median(letters))} ms after Enter`);
} finally {
  await browser.close();
  await host.stop();
}
