// The projects view's speed on a folder of 1000 repositories, in Chromium
// against the dev host and the real core:
//   - the view's draw: a filter change that leaves the same cards rebuilds
//     the view; timed from the input event to the end of the frame that
//     drew its first screen of cards, with the style and layout of that
//     frame forced and counted, and until the cards below it, added in
//     later tasks, are all in place;
//   - families for the folder's 1000 names, the page's own function run in
//     the same browser;
//   - scrolling the view from top to bottom: cards drawn again (goal 0) and
//     the frame intervals while it scrolls;
//   - the preview pane for one entry: from the frame that draws it to its
//     first text request.
// Usage: node bench/projects/render.mjs FOLDER [RUNS]   (see run.sh)
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { askForPlainReplies, launchChromium, startDevhost, started } from "../../tests/e2e/harness.mjs";
import { median } from "../lib.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const folder = path.resolve(process.argv[2] ?? "");
const runs = Number(process.argv[3] ?? 7);
const program = process.env.QUARN_DEVHOST ?? "quarn-devhost";

const f = (x) => x.toFixed(1);

/** The page's families module as plain script text (it imports nothing). */
function familiesScript() {
  const out = mkdtempSync(path.join(os.tmpdir(), "quarn-bench-"));
  try {
    execFileSync(path.join(root, "node_modules/.bin/tsc"), [
      "--target", "es2022", "--module", "es2022", "--outDir", out, path.join(root, "page/src/families.ts"),
    ]);
    return readFileSync(path.join(out, "families.js"), "utf8").replace(/^export /gm, "");
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

const host = await startDevhost({ program, env: { HOME: path.dirname(folder) } });
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await askForPlainReplies(page);
  await page.goto(host.url);
  await page.evaluate((p) => {
    localStorage.clear();
    localStorage.setItem("quarn.lastLoc", JSON.stringify({ kind: "local", path: p }));
  }, folder);
  const t0 = Date.now();
  await page.reload();
  // Start-up waits for the project information of the 1000 repositories.
  await page.waitForFunction(() => document.documentElement.dataset.started === "1", null, { timeout: 900_000, polling: 500 });
  await started(page);
  const loadSeconds = (Date.now() - t0) / 1000;
  await page.locator('#viewSeg [data-view="projects"]').click();
  // Every card in place: as many as the band headings count.
  await page.waitForFunction(() => {
    const counted = [...document.querySelectorAll("#projects .bh")].reduce((n, h) => n + (Number(h.textContent.split(" · ").at(-1)) || 0), 0);
    return counted > 0 && document.querySelectorAll("#projects .pc").length === counted;
  });
  const facts = await page.evaluate(() => ({
    cards: document.querySelectorAll("#projects .pc").length,
    families: document.querySelectorAll("#projects .fam").length,
    headings: [...document.querySelectorAll("#projects .bh")].map((h) => h.textContent),
  }));

  // The draw: every card built again and laid out.
  const draw = [];
  const drawScript = [];
  const drawWhole = [];
  let firstCards = 0;
  for (let i = 0; i <= runs; i++) {
    const ms = await page.evaluate(
      ([value, total]) =>
        new Promise((done) => {
          requestAnimationFrame(() => {
            const box = document.getElementById("filter");
            let frameStart = 0;
            requestAnimationFrame(() => (frameStart = performance.now()));
            box.value = value;
            const t0 = performance.now();
            box.dispatchEvent(new Event("input"));
            const before = performance.now() - t0;
            requestAnimationFrame(() => {
              const script = before + performance.now() - frameStart;
              document.getElementById("projects").getBoundingClientRect();
              const frame = before + performance.now() - frameStart;
              const first = document.querySelectorAll("#projects .pc").length;
              // The cards below the first screen follow in later tasks.
              const whole = () => {
                if (document.querySelectorAll("#projects .pc").length < total) return setTimeout(whole, 1);
                document.getElementById("projects").getBoundingClientRect();
                done([script, frame, first, performance.now() - t0]);
              };
              whole();
            });
          });
        }),
      [i % 2 === 0 ? " " : "", facts.cards],
    );
    if (i > 0) {
      drawScript.push(ms[0]);
      draw.push(ms[1]);
      firstCards = ms[2];
      drawWhole.push(ms[3]);
    }
  }
  const cardsAfter = await page.locator("#projects .pc").count();

  // Families for the 1000 names, with the page's own function.
  const names = readdirSync(folder, { withFileTypes: true }).filter((d) => d.isDirectory()).map((d) => d.name);
  await page.addScriptTag({ content: familiesScript() + "\nwindow.__families = suggestFamilies;" });
  const families = [];
  let familyCount = 0;
  for (let i = 0; i <= runs; i++) {
    const [ms, count] = await page.evaluate((list) => {
      const t0 = performance.now();
      const found = window.__families(list);
      return [performance.now() - t0, found.length];
    }, names);
    familyCount = count;
    if (i > 0) families.push(ms);
  }

  // Scrolling from top to bottom with the wheel: no card may be drawn again.
  const scroll = await page.evaluate(async () => {
    const box = document.getElementById("projects");
    box.scrollTop = 0;
    let changes = 0;
    const watch = new MutationObserver((records) => (changes += records.length));
    watch.observe(box, { childList: true, subtree: true, attributes: true });
    const gaps = [];
    let last = performance.now();
    while (box.scrollTop + box.clientHeight < box.scrollHeight - 1) {
      box.scrollBy(0, 120);
      await new Promise((r) => requestAnimationFrame(r));
      const now = performance.now();
      gaps.push(now - last);
      last = now;
    }
    watch.disconnect();
    gaps.sort((a, b) => a - b);
    return { steps: gaps.length, changes, medianGap: gaps[Math.floor(gaps.length / 2)], worstGap: gaps.at(-1), height: box.scrollHeight };
  });

  // The pane for one entry: a project folder in the file list, from the
  // frame that draws the pane to its first README request.
  await page.locator('#viewSeg [data-view="files"]').click();
  const pane = [];
  for (let i = 0; i <= runs; i++) {
    const ms = await page.evaluate(
      (index) =>
        new Promise((done) => {
          const rows = document.querySelectorAll("#rows .row:not(.grp)");
          const target = rows[index % rows.length];
          const send = window.fetch;
          let frameStart = 0;
          window.fetch = (url, init) => {
            if (typeof init?.body === "string" && init.body.includes('"preview_text"') && frameStart > 0) {
              window.fetch = send;
              done(performance.now() - frameStart);
            }
            return send(url, init);
          };
          requestAnimationFrame(() => (frameStart = performance.now()));
          target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
        }),
      i + 1,
    );
    if (i > 0) pane.push(ms);
  }

  console.log(`folder: ${folder} (${facts.cards} cards, ${facts.families} families offered; ${facts.headings.join(" | ")})`);
  console.log(`dev host: ${program}; median of ${runs} runs; the folder with its project information was on screen after ${loadSeconds.toFixed(1)} s`);
  console.log(`  projects view draw (the frame: its first ${firstCards} cards, with layout): ${f(median(draw))} ms (goal <= 50 ms)   runs: ${draw.map(f).join(" ")}`);
  console.log(`    of which building and setting the markup: ${f(median(drawScript))} ms   runs: ${drawScript.map(f).join(" ")}`);
  console.log(`    until all ${cardsAfter} cards are in place and laid out: ${f(median(drawWhole))} ms   runs: ${drawWhole.map(f).join(" ")}`);
  console.log(`  families for ${names.length} names (${familyCount} found): ${f(median(families))} ms (goal <= 50 ms)   runs: ${families.map(f).join(" ")}`);
  console.log(`  scrolling ${scroll.height} px in ${scroll.steps} wheel steps: ${scroll.changes} changes to the view (goal 0); frame gap median ${f(scroll.medianGap)} ms, worst ${f(scroll.worstGap)} ms`);
  console.log(`  preview pane, frame start to text request: ${f(median(pane))} ms (goal <= 5 ms)   runs: ${pane.map(f).join(" ")}`);
} finally {
  await browser.close();
  await host.stop();
}
