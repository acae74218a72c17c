// The window at every size a user has, at a short and a deep path: nothing
// runs past the window or under the preview pane, the breadcrumbs collapse
// from the left, the name column gets room first, the project cell keeps its
// marks, the sort chips stay reachable, the header lines up with the cells
// beside a classic scrollbar, and tabs shrink evenly. Screenshots of each
// width in light and dark go to test-results/layout/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { at, drawn, launchChromium, makeTree, openQuarn, row, settled, startDevhost } from "./harness.mjs";
import { layoutProblems } from "./layout-probe.mjs";

const SIZES = [
  [1280, 800],
  [1150, 800],
  [1050, 800],
  [1049, 800],
  [720, 480],
];
const BRANCH = "feature/retry-the-flaky-upload-path";
const LEVELS = Array.from({ length: 16 }, (_, i) => `${String(i + 1).padStart(2, "0")}-a-folder-name-long-enough-to-crowd-the-bar`);
const shots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../test-results/layout");

/** A folder a developer might have: a git project on a long branch with changes and no remote, and ordinary files. */
async function fillFolder(folder) {
  const tool = path.join(folder, "upload-tool");
  await mkdir(tool, { recursive: true });
  await writeFile(path.join(tool, "Cargo.toml"), "[package]\nname = \"upload-tool\"\n");
  const git = (...args) => execFileSync("git", ["-C", tool, ...args], { stdio: "ignore" });
  git("init", "-q", "-b", BRANCH);
  git("-c", "user.name=t", "-c", "user.email=t@e", "commit", "-q", "--allow-empty", "-m", "start");
  await writeFile(path.join(tool, "changed.rs"), "fn main() {}\n");
  for (let i = 0; i < 40; i++) await writeFile(path.join(folder, `quarterly-report-${i}-final-draft.docx`), "x".repeat(i * 900));
}

let tree;
let home;
let deep;
let host;
let browser;
before(async () => {
  tree = await makeTree({ home: {} });
  home = path.join(tree.root, "home");
  deep = path.join(home, ...LEVELS);
  await fillFolder(home);
  await fillFolder(deep);
  host = await startDevhost({ env: { HOME: home } });
  // Classic scrollbars that take space, as on Windows and many Linux desktops.
  browser = await launchChromium({ scrollbars: true });
  await mkdir(shots, { recursive: true });
});
after(async () => {
  await browser?.close();
  await host?.stop();
  await tree?.remove();
});

async function open(viewport, { colorScheme = "light", storage = {}, at: where = home } = {}) {
  const page = await openQuarn(browser, host, {
    viewport,
    colorScheme,
    storage: { lastLoc: { kind: "local", path: where }, ...storage },
  });
  await at(page, path.basename(where));
  // The project cells fill in after the listing.
  await page.waitForFunction(() => document.querySelector("#rows .br") !== null);
  await drawn(page);
  return page;
}

const problems = (page) => page.evaluate(layoutProblems);

describe("at every window size", () => {
  for (const [width, height] of SIZES) {
    test(`${width} x ${height}: everything inside the window and beside the pane, at a short and a deep path, light and dark`, async () => {
      for (const colorScheme of ["light", "dark"]) {
        for (const [where, name] of [[home, "short"], [deep, "deep"]]) {
          const page = await open({ width, height }, { colorScheme, at: where });
          try {
            await page.screenshot({ path: path.join(shots, `${width}x${height}-${name}-${colorScheme}.png`) });
            assert.deepEqual(await problems(page), [], `${width} x ${height}, ${name} path, ${colorScheme}`);
          } finally {
            await page.close();
          }
        }
      }
    });
  }
});

describe("breadcrumbs of a deep folder", () => {
  test("collapse from the left into an ellipsis crumb whose menu leads to the hidden folders", async () => {
    const page = await open({ width: 1280, height: 800 }, { at: deep });
    try {
      const bar = await page.evaluate(() => {
        const crumbs = document.getElementById("crumbs");
        const last = [...crumbs.querySelectorAll(".crumb")].at(-1);
        return {
          first: crumbs.querySelector(".crumb").textContent,
          last: last.textContent,
          lastWhole: last.scrollWidth <= last.clientWidth,
          fill: crumbs.querySelector(".fill").getBoundingClientRect().width,
        };
      });
      assert.equal(bar.first, "…");
      assert.equal(bar.last, LEVELS.at(-1));
      assert.ok(bar.lastWhole, "the current folder's crumb is not cut");
      assert.ok(bar.fill >= 24, "room is left to click for the path entry");

      await page.locator("#crumbs .crumb").first().click();
      const items = await page.$$eval("#menu:not(.hidden) button", (b) => b.map((x) => x.textContent));
      assert.ok(items.includes(LEVELS[0]) && items.includes("home"), `the menu lists the hidden folders: ${items}`);
      await page.locator("#menu button", { hasText: LEVELS[0] }).click();
      await at(page, LEVELS[0]);
      assert.equal(await page.locator("#crumbs .crumb", { hasText: "…" }).count(), 0, "a short path shows every crumb");
    } finally {
      await page.close();
    }
  });

  test("the crumbs follow the window when it is resized", async () => {
    const page = await open({ width: 1600, height: 800 }, { at: deep });
    try {
      const shown = () => page.$$eval("#crumbs .crumb", (c) => c.length);
      const wide = await shown();
      await page.setViewportSize({ width: 720, height: 480 });
      await drawn(page);
      await drawn(page);
      assert.ok((await shown()) < wide, "fewer crumbs fit a narrower window");
      assert.deepEqual(await problems(page), []);
    } finally {
      await page.close();
    }
  });
});

describe("the columns", () => {
  test("a cut name shows in full as a tooltip; a whole one has none", async () => {
    await mkdir(path.join(home, "names"), { recursive: true });
    const long = "a-name-that-is-far-too-long-for-the-name-column-of-a-small-window.txt";
    await writeFile(path.join(home, "names", long), "x");
    await writeFile(path.join(home, "names", "short.txt"), "x");
    const page = await openQuarn(browser, host, {
      viewport: { width: 720, height: 480 },
      storage: { lastLoc: { kind: "local", path: path.join(home, "names") } },
    });
    try {
      await at(page, "names");
      await row(page, long).locator(".t").hover();
      assert.equal(await row(page, long).locator(".t").getAttribute("title"), long);
      await row(page, "short.txt").locator(".t").hover();
      assert.equal(await row(page, "short.txt").locator(".t").getAttribute("title"), null);
    } finally {
      await page.close();
    }
  });

  test("the type column gives way below about 1180 px, the name keeps 220 px", async () => {
    for (const [width, height, typeShown] of [[1280, 800, true], [1150, 800, false], [1050, 800, false], [1049, 800, true], [720, 480, false]]) {
      const page = await open({ width, height });
      try {
        const visible = await page.evaluate(() => {
          const shown = (e) => e && e.getBoundingClientRect().width > 0;
          return { header: shown(document.querySelector("#thead .h-type")), cell: shown(document.querySelector("#rows .row .ty")) };
        });
        assert.deepEqual(visible, { header: typeShown, cell: typeShown }, `${width} px`);
      } finally {
        await page.close();
      }
    }
  });

  test("a long branch is cut so the change count and the no-remote mark always show", async () => {
    for (const [width, height] of SIZES) {
      const page = await open({ width, height });
      try {
        const cell = await page.evaluate(() => {
          const pj = [...document.querySelectorAll("#rows .row")].find((r) => r.textContent.includes("upload-tool")).querySelector(".pj");
          const r = (s) => pj.querySelector(s).getBoundingClientRect();
          const box = pj.getBoundingClientRect();
          const name = pj.querySelector(".br .bn");
          return {
            cellRight: box.right,
            lang: r(".lang").right,
            brLeft: r(".br").left,
            brRight: r(".br").right,
            dirty: [r(".dirty").left, r(".dirty").right],
            bad: [r(".bad").left, r(".bad").right],
            cut: name ? name.scrollWidth > name.clientWidth : false,
          };
        });
        const at = `${width} px`;
        assert.ok(cell.brRight <= cell.dirty[0] + 0.5, `${at}: the branch ends before the change count (${cell.brRight} > ${cell.dirty[0]})`);
        assert.ok(cell.dirty[1] <= cell.bad[0] + 0.5, `${at}: the count comes before the no-remote mark`);
        assert.ok(cell.bad[1] <= cell.cellRight + 0.5, `${at}: the no-remote mark is inside the cell`);
        assert.ok(cell.lang <= cell.brLeft + 0.5, `${at}: the kind tag ends before the branch`);
        assert.ok(cell.cut, `${at}: the branch ends in an ellipsis`);
      } finally {
        await page.close();
      }
    }
  });

  test("with a classic scrollbar the header lines up with the cells, and the scrollbar is the page's own", async () => {
    for (const colorScheme of ["light", "dark"]) {
      const page = await open({ width: 1280, height: 800 }, { colorScheme });
      try {
        const edges = await page.evaluate(() => {
          const list = document.getElementById("list");
          const header = [...document.querySelectorAll("#thead button")].filter((b) => b.getBoundingClientRect().width > 0);
          const cells = [...document.querySelector("#rows .row:not(.grp)").children].filter((c) => c.getBoundingClientRect().width > 0);
          return {
            scrollbar: list.offsetWidth - list.clientWidth,
            header: header.map((b) => [Math.round(b.getBoundingClientRect().left), Math.round(b.getBoundingClientRect().right)]),
            cells: cells.map((c) => [Math.round(c.getBoundingClientRect().left), Math.round(c.getBoundingClientRect().right)]),
          };
        });
        assert.equal(edges.scrollbar, 10, `${colorScheme}: the list's scrollbar is the page's narrow one`);
        assert.deepEqual(edges.header, edges.cells, `${colorScheme}: header and cells share their edges`);
      } finally {
        await page.close();
      }
    }
  });
});

describe("the view bar", () => {
  test("four sort chips stay reachable: the last one's remove button can be clicked", async () => {
    const sorts = [
      { key: "name", dir: 1 },
      { key: "modified", dir: -1 },
      { key: "size", dir: -1 },
      { key: "project", dir: -1 },
    ];
    for (const [width, height] of SIZES) {
      const page = await open({ width, height }, { storage: { sorts } });
      try {
        const last = page.locator("#sortChips .chip").nth(3).locator(".rm");
        const reachable = await last.evaluate((rm) => {
          const r = rm.getBoundingClientRect();
          return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === rm;
        });
        assert.ok(reachable, `${width} px: the fourth chip's ✕ is on screen and uncovered`);
        assert.deepEqual(await problems(page), [], `${width} px`);
        await last.click();
        await drawn(page);
        assert.equal(await page.locator("#sortChips .chip").count(), 3);
      } finally {
        await page.close();
      }
    }
  });

  test("at 1150 px the Folders first box is clickable", async () => {
    const page = await open({ width: 1150, height: 800 });
    try {
      await page.locator("#foldersFirst").click();
      assert.equal(await page.locator("#foldersFirst").isChecked(), false);
    } finally {
      await page.close();
    }
  });
});

test("eleven tabs shrink evenly and stay in the strip", async () => {
  const page = await open({ width: 1280, height: 800 }, { at: deep });
  try {
    for (let i = 0; i < 10; i++) {
      await page.keyboard.press("Control+t");
      await settled(page);
    }
    const tabs = await page.$$eval(".tab", (all) =>
      all.map((t) => ({ width: t.getBoundingClientRect().width, label: t.querySelector(".tl").clientWidth })),
    );
    assert.equal(tabs.length, 11);
    const widths = tabs.map((t) => t.width);
    assert.ok(Math.max(...widths) - Math.min(...widths) <= 1, `tab widths ${widths.map(Math.round)}`);
    assert.ok(Math.min(...tabs.map((t) => t.label)) >= 30, "every tab shows some of its label");
    assert.deepEqual(await problems(page), []);
  } finally {
    await page.close();
  }
});
