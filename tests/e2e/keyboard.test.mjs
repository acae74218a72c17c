// Keyboard and focus: the dialog keeps the focus inside itself, the popup
// menu answers the arrow keys, Enter and Escape and gives the focus back,
// focus shows the accent outline (the list too), a middle press selects,
// and the web view's own context menu shows over text inputs only.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { drawn, pageSuite, row, selectedNames } from "./harness.mjs";

const suite = pageSuite({ home: { a: { "a1.txt": "1" }, b: {}, "f.txt": "f", "g.txt": "g" } });
let page;
beforeEach(() => {
  ({ page } = suite);
});

const focused = () =>
  page.evaluate(() => {
    const e = document.activeElement;
    return e?.id || e?.textContent?.trim() || e?.tagName;
  });
const tabCount = async () => {
  await drawn(page);
  return page.locator(".tab").count();
};

describe("the dialog", () => {
  test("Tab and Shift+Tab cycle among its input and buttons; Space never reaches the page behind", async () => {
    await page.click("#newWs");
    await page.waitForSelector("#modal:not(.hidden) #dlgIn");
    assert.equal(await focused(), "dlgIn");
    const forward = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Tab");
      forward.push(await focused());
    }
    assert.deepEqual(forward, ["dlgNo", "dlgOk", "dlgIn", "dlgNo"]);
    const backward = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press("Shift+Tab");
      backward.push(await focused());
    }
    assert.deepEqual(backward, ["dlgIn", "dlgOk", "dlgNo", "dlgIn"]);
    // Focus on Cancel, then Space: the dialog is cancelled, nothing behind it acts.
    await page.keyboard.press("Tab");
    await page.keyboard.press("Space");
    await drawn(page);
    assert.equal(await page.locator("#modal").getAttribute("class"), "hidden");
    assert.equal(await tabCount(), 1);
  });

  test("a press on the backdrop leaves the focus in the dialog", async () => {
    await page.click("#newWs");
    await page.waitForSelector("#modal:not(.hidden) #dlgIn");
    await page.mouse.click(5, 5);
    assert.equal(await focused(), "dlgIn");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator("#modal").getAttribute("class"), "hidden");
  });
});

describe("the popup menu", () => {
  /** Selects f.txt, then opens the first place's menu; returns what had the focus then. */
  async function openPlaceMenu() {
    await row(page, "f.txt").click();
    await page.evaluate(() => {
      window.addEventListener("contextmenu", () => (window.focusAtMenu = document.activeElement), { capture: true, once: true });
    });
    await page.locator("#side .si").first().click({ button: "right" });
    await page.waitForSelector("#menu:not(.hidden)");
    return page.evaluate(() => window.focusAtMenu?.id || window.focusAtMenu?.textContent.trim());
  }
  const menuShown = () => page.locator("#menu").evaluate((m) => !m.classList.contains("hidden"));

  test("Escape closes it, keeps the list's selection and gives the focus back", async () => {
    const before = await openPlaceMenu();
    await page.keyboard.press("Escape");
    assert.equal(await menuShown(), false);
    assert.deepEqual(await selectedNames(page), ["f.txt"]);
    assert.equal(await focused(), before);
  });

  test("ArrowDown and ArrowUp move among the items, wrapping; Enter chooses", async () => {
    await openPlaceMenu();
    const labels = await page.$$eval("#menu button", (b) => b.map((x) => x.textContent.trim()));
    const moves = [];
    for (const key of ["ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp"]) {
      await page.keyboard.press(key);
      moves.push(await focused());
    }
    assert.deepEqual(moves, [labels[0], labels[1], labels[0], labels.at(-1)]);
    await page.keyboard.press("ArrowDown");
    assert.equal(await focused(), "Open in new tab");
    await page.keyboard.press("Enter");
    assert.equal(await menuShown(), false);
    assert.equal(await tabCount(), 2, "the chosen item ran, once");
    // The list's Enter (open f.txt) did not run as well: the selection's tab is not the active one.
    assert.equal(await page.locator(".tab.on").count(), 1);
  });
});

test("focus shows a 2 px accent outline 1 px outside the element, the file list included", async () => {
  await page.keyboard.press("Shift");
  for (const selector of ["#up", "#refresh", "#viewSeg button", "#groupDate", "#thead button", "#list", "#side .si", "#addTab"]) {
    await page.focus(selector);
    const style = await page.evaluate((s) => {
      const e = document.querySelector(s);
      const css = getComputedStyle(e);
      const accent = getComputedStyle(document.documentElement).getPropertyValue("--accent").trim();
      const probe = document.createElement("span");
      probe.style.color = accent;
      document.body.append(probe);
      const accentRgb = getComputedStyle(probe).color;
      probe.remove();
      return {
        visible: e.matches(":focus-visible"),
        outline: `${css.outlineStyle} ${css.outlineWidth} ${css.outlineOffset}`,
        accent: css.outlineColor === accentRgb,
      };
    }, selector);
    assert.deepEqual(style, { visible: true, outline: "solid 2px 1px", accent: true }, selector);
  }
});

test("a middle press on a row selects it like any other press", async () => {
  await row(page, "f.txt").click({ button: "middle" });
  assert.deepEqual(await selectedNames(page), ["f.txt"]);
  await row(page, "g.txt").click({ button: "middle", modifiers: ["Control"] });
  assert.deepEqual(await selectedNames(page), ["f.txt", "g.txt"]);
  // On a folder it also opens the folder in a new tab.
  await row(page, "a").click({ button: "middle" });
  assert.equal(await tabCount(), 2);
});

test("the web view's own context menu shows over text inputs, pre blocks and the preview only", async () => {
  const cases = [
    ["#filter", true],
    ["#pathInput", true],
    ["#preview", true],
    ["#groupDate", false],
    ["#showHidden", false],
    ["#foldersFirst", false],
    ["#viewSeg button", false],
    ["#side .si", false],
    ["#rows .row", false],
    ["#status", false],
  ];
  const outcome = await page.evaluate(
    (selectors) =>
      selectors.map((s) => {
        const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
        return [s, document.querySelector(s).dispatchEvent(event)];
      }),
    cases.map(([s]) => s),
  );
  assert.deepEqual(outcome, cases);
});
