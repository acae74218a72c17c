// The file list's speed on a folder of about 100000 entries, in Chromium
// against the dev host and the real core:
//   - a filter keystroke (filter, sort by name with folders first, group,
//     and the next frame's render pass), goal <= 50 ms;
//   - the render pass alone: the frame that draws what the keystroke made
//     stale (the page's drawing of the stale parts, then the browser's
//     style, layout and paint), goal <= 40 ms;
//   - navigation to rows on screen (listing, JSON, render, paint), goal <=
//     1.5x list_dir from the shell (SHELL_MS, measured by run.sh);
//   - the list_dir command alone through the same bridge.
// Usage: node bench/page/render.mjs FOLDER RUNS SHELL_MS   (see run.sh)
import path from "node:path";
import { askForPlainReplies, launchChromium, startDevhost, started } from "../../tests/e2e/harness.mjs";
import { enterFolder, machineNote, median, verdict } from "../lib.mjs";

const folder = path.resolve(process.argv[2] ?? "");
const runs = Number(process.argv[3] ?? 7);
const shellMs = Number(process.argv[4]);
const program = process.env.QUARN_DEVHOST ?? "quarn-devhost";


const host = await startDevhost({ program, env: { HOME: path.dirname(folder) } });
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await askForPlainReplies(page);
  await page.goto(host.url);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await started(page);

  // The command alone, through the bridge: listing, JSON, transfer, parse.
  const alone = [];
  for (let i = 0; i <= runs; i++) {
    const ms = await page.evaluate(async (p) => {
      const t0 = performance.now();
      await window.__quarn.invoke("list_dir", { path: p, detect: true });
      return performance.now() - t0;
    }, folder);
    if (i > 0) alone.push(ms);
  }

  // Navigation to rows on screen: Enter in the path entry until the rows of
  // the new folder are painted. Home and the folder alternate so every
  // navigation lists again.
  const navigation = [];
  for (let i = 0; i <= runs; i++) {
    for (const target of [path.dirname(folder), folder]) {
      const { ms } = await page.evaluate(enterFolder, target);
      if (i > 0 && target === folder) navigation.push(ms);
    }
  }
  const facts = await page.evaluate(() => ({
    items: document.querySelector("#status span")?.textContent,
    rows: document.querySelectorAll("#rows .row").length,
    sorts: localStorage.getItem("quarn.sorts") ?? "default (name ascending)",
    foldersFirst: document.getElementById("foldersFirst").checked,
  }));

  // A filter keystroke: the input event rebuilds the display rows at once,
  // and the next frame's render pass draws what they changed. Both halves
  // are timed; the wait for the frame between them is not. The pass ends
  // once the browser has laid out and painted: a message posted from the
  // frame's last callback runs after that.
  const keystroke = [];
  const pass = [];
  for (let i = 0; i <= runs; i++) {
    const ms = await page.evaluate(
      () =>
        new Promise((done) => {
          requestAnimationFrame(() => {
            const box = document.getElementById("filter");
            let frameStart = 0;
            // Frame callbacks run in the order they were asked for: this one,
            // then the page's drawing, then the last one below.
            requestAnimationFrame(() => (frameStart = performance.now()));
            const t0 = performance.now();
            box.dispatchEvent(new Event("input"));
            const rebuild = performance.now() - t0;
            requestAnimationFrame(() => {
              const channel = new MessageChannel();
              channel.port1.onmessage = () => {
                const drawn = performance.now() - frameStart;
                done({ keystroke: rebuild + drawn, pass: drawn });
              };
              channel.port2.postMessage(null);
            });
          });
        }),
    );
    if (i > 0) {
      keystroke.push(ms.keystroke);
      pass.push(ms.pass);
    }
  }

  const f = (x) => x.toFixed(0);
  console.log(`folder: ${folder} (${facts.items}, ${facts.rows} row elements, sort ${facts.sorts}, folders first ${facts.foldersFirst})`);
  console.log(`dev host: ${program}; median of ${runs} runs`);
  const ratio = median(navigation) / shellMs;
  console.log(`  filter keystroke:          ${f(median(keystroke))} ms (${verdict(median(keystroke), 50)})   runs: ${keystroke.map(f).join(" ")}`);
  console.log(`  its render pass:           ${f(median(pass))} ms (${verdict(median(pass), 40)})   runs: ${pass.map(f).join(" ")}`);
  console.log(`  list_dir through bridge:   ${f(median(alone))} ms   runs: ${alone.map(f).join(" ")}`);
  console.log(`  navigation to rows shown:  ${f(median(navigation))} ms, ${ratio.toFixed(2)}x list_dir from the shell (${verdict(ratio, 1.5, "x")})   runs: ${navigation.map(f).join(" ")}`);
  console.log(`  ${await machineNote()}`);
} finally {
  await browser.close();
  await host.stop();
}
