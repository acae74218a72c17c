// The command palette's speed in Chromium against the dev host and the real
// core, over a large tree:
//   - opening: a Ctrl+K key press until the input has the focus and the
//     list is drawn, with 400 paths in the frecency table;
//   - a search typed quickly: ten keystrokes 40 ms apart, the number of
//     searches they send, and the time from the last keystroke to the
//     Files section drawn, beside the search call's own time in the page.
// Usage: node bench/palette/palette.mjs FOLDER PATTERN [RUNS]   (see run.sh)
import path from "node:path";
import { launchChromium, startDevhost, started } from "../../tests/e2e/harness.mjs";
import { median } from "../lib.mjs";

const folder = path.resolve(process.argv[2] ?? "");
const pattern = process.argv[3] ?? "button_pan";
const runs = Number(process.argv[4] ?? 7);
const program = process.env.QUARN_DEVHOST ?? "quarn-devhost";


const host = await startDevhost({ program, env: { HOME: path.dirname(folder) } });
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(host.url);
  // 400 visited folders, the most a frecency table keeps before pruning.
  await page.evaluate((root) => {
    localStorage.clear();
    const now = Date.now() / 1000;
    const table = {};
    for (let i = 0; i < 400; i++) table[`${root}/visited/project-${i}/src/module-${i % 17}`] = { n: 1 + (i % 9), t: now - i * 600 };
    localStorage.setItem("quarn.frecency", JSON.stringify(table));
    localStorage.setItem("quarn.lastLoc", JSON.stringify({ kind: "local", path: root }));
  }, folder);
  await page.reload();
  await started(page);

  // Every search the page sends. The page's own clock times each call
  // through the resource timing of its bridge requests (only searches are
  // sent while the palette is typed into).
  const sent = [];
  page.on("request", (request) => {
    if (request.url().includes("/__quarn/invoke") && JSON.parse(request.postData() ?? "{}").cmd === "search") sent.push(request);
  });

  const opening = [];
  for (let i = 0; i <= runs; i++) {
    const ms = await page.evaluate(
      () =>
        new Promise((done) => {
          requestAnimationFrame(() => {
            const t0 = performance.now();
            document.getElementById("list").dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true, cancelable: true }));
            const input = document.getElementById("palInput");
            const ready = document.activeElement === input && document.querySelectorAll("#palList .it").length > 0;
            const handler = performance.now() - t0;
            // The drawn list reaches the screen at the next frame.
            requestAnimationFrame(() => {
              const frame = performance.now() - t0;
              input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
              done({ handler, frame, ready });
            });
          });
        }),
    );
    if (!ms.ready) throw new Error("the palette did not open with its list");
    if (i > 0) opening.push(ms);
  }

  const typing = [];
  for (let i = 0; i <= runs; i++) {
    const before = sent.length;
    const result = await page.evaluate(
      ({ text }) =>
        new Promise((done, fail) => {
          document.getElementById("list").dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true, cancelable: true }));
          const input = document.getElementById("palInput");
          const list = document.getElementById("palList");
          performance.clearResourceTimings();
          let lastKey = 0;
          let at = 0;
          const typeNext = () => {
            input.value += text[at++];
            input.dispatchEvent(new Event("input"));
            lastKey = performance.now();
            if (at < text.length) setTimeout(typeNext, 40);
          };
          const seen = new MutationObserver(() => {
            if (![...list.querySelectorAll(".sec")].some((s) => s.textContent === "Files") && !list.querySelector(".msg")?.textContent.includes("matches")) return;
            const drawnAt = performance.now();
            seen.disconnect();
            // Let a second search (if any were sent) show itself before counting.
            setTimeout(() => {
              const calls = performance.getEntriesByType("resource").filter((e) => e.name.includes("/__quarn/invoke"));
              input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
              done({ toFiles: drawnAt - lastKey, searchMs: calls[0] ? calls[0].responseEnd - calls[0].startTime : NaN });
            }, 600);
          });
          seen.observe(list, { childList: true, subtree: true });
          setTimeout(() => fail(new Error("no Files section within 20 s")), 20_000);
          typeNext();
        }),
      { text: pattern.slice(0, 10).padEnd(10, pattern.at(-1)) },
    );
    if (i > 0) typing.push({ ...result, sent: sent.length - before });
  }

  const f = (x) => x.toFixed(1);
  const toFiles = typing.map((t) => t.toFiles);
  const searchMs = typing.map((t) => t.searchMs);
  const budget = typing.map((t) => 140 + t.searchMs + 30 - t.toFiles);
  console.log(`tree: ${folder}; query typed: ${pattern.slice(0, 10)} (10 keys, 40 ms apart); dev host: ${program}; median of ${runs} runs`);
  console.log(`  opening, handler (Ctrl+K to input focused, list drawn): ${f(median(opening.map((o) => o.handler)))} ms   runs: ${opening.map((o) => f(o.handler)).join(" ")}`);
  console.log(`  opening, to the next frame:                            ${f(median(opening.map((o) => o.frame)))} ms (goal <= 30 ms)   runs: ${opening.map((o) => f(o.frame)).join(" ")}`);
  console.log(`  searches sent per 10 keystrokes:                       ${typing.map((t) => t.sent).join(" ")} (goal: 1 each)`);
  console.log(`  last keystroke to Files drawn:                         ${f(median(toFiles))} ms   runs: ${toFiles.map(f).join(" ")}`);
  console.log(`  search call's own time in the page:                    ${f(median(searchMs))} ms   runs: ${searchMs.map(f).join(" ")}`);
  console.log(`  margin left of 140 ms + search + 30 ms:                ${f(median(budget))} ms (goal >= 0; least ${f(Math.min(...budget))})`);
} finally {
  await browser.close();
  await host.stop();
}
