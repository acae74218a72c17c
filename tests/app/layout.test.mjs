// The real window draws a location's tab and crumbs before its listing
// arrives. At every size a user has, at a short and a deep path, in light
// and dark: nothing runs past the window or under the preview pane, the
// filter box is wholly visible, the name column is the widest, and the list's
// header lines up with its cells beside WebKit's scrollbar. Screenshots go to
// test-results/layout/app-*.png.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { layoutProblemsScript } from "../e2e/layout-probe.mjs";
import { findWindow, run, startQuarn, waitFor } from "./harness.mjs";

const SIZES = [
  [1280, 800],
  [1150, 800],
  [1050, 800],
  [1049, 800],
  [720, 480],
];
const LEVELS = Array.from({ length: 16 }, (_, i) => `${String(i + 1).padStart(2, "0")}-a-folder-name-long-enough-to-crowd-the-bar`);
const shots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../test-results/layout");

async function fill(folder) {
  await mkdir(path.join(folder, "upload-tool"), { recursive: true });
  await writeFile(path.join(folder, "upload-tool", "Cargo.toml"), "");
  for (let i = 0; i < 40; i++) await writeFile(path.join(folder, `quarterly-report-${i}-final-draft.docx`), "x".repeat(i * 900));
}

const headerAndCells = `
  const edges = (nodes) => [...nodes].filter((n) => n.getBoundingClientRect().width > 0)
    .map((n) => [Math.round(n.getBoundingClientRect().left), Math.round(n.getBoundingClientRect().right)]);
  return { header: edges(document.querySelectorAll("#thead button")), cells: edges(document.querySelector("#rows .row:not(.grp)").children) };`;

/** Goes to `where` as a user typing it into the path entry would. */
const typePath = `document.querySelector("#crumbs .fill").click();
  const input = document.getElementById("pathInput");
  input.value = arguments[0];
  input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));`;

for (const scheme of ["light", "dark"]) {
  describe(`the real window, ${scheme}`, { timeout: 300_000 }, () => {
    let quarn;
    after(() => quarn?.stop());

    if (scheme === "light") {
      test("a large folder's listing on its way already shows its tab and crumbs", async () => {
        quarn = await startQuarn();
        const { session, home } = quarn;
        // Large enough that its listing takes longer than a frame.
        await mkdir(path.join(home, "work"));
        for (let i = 0; i < 20_000; i += 500) {
          await Promise.all(Array.from({ length: 500 }, (_, j) => writeFile(path.join(home, "work", `file-${i + j}.txt`), "")));
        }
        await waitFor("the page to start", () => session.execute("return document.documentElement.dataset.started === '1';"));
        // What the window shows at the frame that says "Loading…".
        const shown = await session.execute(
          `const status = document.getElementById("status");
           const seen = new Promise((done) => {
             const observer = new MutationObserver(() => {
               if (status.textContent !== "Loading…") return;
               observer.disconnect();
               done({
                 crumb: [...document.querySelectorAll("#crumbs .crumb")].at(-1)?.textContent,
                 tab: document.querySelector(".tab.on")?.textContent,
                 current: document.querySelector("#side .si.on")?.textContent ?? null,
               });
             });
             observer.observe(status, { childList: true, subtree: true, characterData: true });
           });
           ${typePath}
           return seen;`,
          path.join(home, "work"),
        );
        assert.deepEqual(shown, { crumb: "work", tab: "work", current: null });
        await quarn.stop();
        quarn = undefined;
      });
    }

    test("every size, at a short and a deep path", async () => {
      quarn = await startQuarn({ env: scheme === "dark" ? { GTK_THEME: "Adwaita:dark" } : {} });
      const { session, home } = quarn;
      const deep = path.join(home, ...LEVELS);
      await fill(home);
      await fill(deep);
      const window = await findWindow(quarn.env);
      await mkdir(shots, { recursive: true });
      for (const [where, name] of [[home, "short"], [deep, "deep"]]) {
        // Typed into the path entry, as a user would go there.
        await waitFor("the page to start", () => session.execute("return document.documentElement.dataset.started === '1';"));
        await session.execute(typePath, where);
        await waitFor(`the rows of ${name}`, async () => {
          const [crumb, rows] = await session.execute(
            "return [[...document.querySelectorAll('#crumbs .crumb')].at(-1)?.textContent, document.querySelectorAll('#rows .row').length];",
          );
          if (crumb !== path.basename(where) || rows < 10) throw new Error(`at ${crumb}, ${rows} rows`);
          return true;
        });
        for (const [width, height] of SIZES) {
          await session.setWindowSize(width, height);
          await waitFor(`a ${width} x ${height} page`, async () => {
            const [w, h] = await session.innerSize();
            return w === width && h === height;
          });
          // Two frames: the resize draws the crumbs and rows at the next one.
          await session.execute("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));");
          await run("/usr/bin/import", ["-window", window, path.join(shots, `app-${width}x${height}-${name}-${scheme}.png`)], quarn.env);
          assert.deepEqual(await session.execute(layoutProblemsScript), [], `${width} x ${height}, ${name} path`);
          const { header, cells } = await session.execute(headerAndCells);
          assert.deepEqual(header, cells, `${width} x ${height}: header and cells share their edges`);
        }
      }
    });
  });
}
