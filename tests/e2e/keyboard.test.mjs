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

describe("the desktop's habits", () => {
  const names = async () => {
    await drawn(page);
    return page.$$eval("#rows .row .t", (t) => t.map((x) => x.textContent));
  };
  const lastCrumb = async () => {
    await drawn(page);
    return page.locator("#crumbs .crumb.last").textContent();
  };
  const settle = () => page.waitForFunction(() => !document.getElementById("status").textContent.includes("Loading…"));

  test("Ctrl+H shows and hides hidden entries, and the check box follows", async () => {
    const { writeFileSync, rmSync } = await import("node:fs");
    const path = await import("node:path");
    writeFileSync(path.join(suite.home, ".secret"), "s");
    try {
      await page.keyboard.press("F5");
      await settle();
      assert.equal((await names()).includes(".secret"), false);
      await page.keyboard.press("Control+h");
      assert.equal((await names()).includes(".secret"), true);
      assert.equal(await page.locator("#showHidden").isChecked(), true);
      await page.keyboard.press("Control+h");
      assert.equal((await names()).includes(".secret"), false);
      assert.equal(await page.locator("#showHidden").isChecked(), false);
      // In a text field the key is the field's.
      await page.click("#filter");
      await page.keyboard.press("Control+h");
      assert.equal(await page.locator("#showHidden").isChecked(), false);
    } finally {
      rmSync(path.join(suite.home, ".secret"));
    }
  });

  test("Alt+Up goes to the parent with the folder it came from selected; Alt+Home goes home", async () => {
    await row(page, "a").dblclick();
    await page.waitForFunction(() => document.querySelector("#crumbs .crumb.last")?.textContent === "a");
    await settle();
    await page.keyboard.press("Alt+ArrowUp");
    await page.waitForFunction(() => document.querySelector("#crumbs .crumb.last")?.textContent === "home");
    await settle();
    assert.deepEqual(await selectedNames(page), ["a"]);
    // The cursor is on it too: the next key moves on from there.
    await page.keyboard.press("ArrowDown");
    assert.deepEqual(await selectedNames(page), ["b"]);

    await row(page, "a").dblclick();
    await page.waitForFunction(() => document.querySelector("#crumbs .crumb.last")?.textContent === "a");
    await page.keyboard.press("Alt+Home");
    await page.waitForFunction(() => document.querySelector("#crumbs .crumb.last")?.textContent === "home");
    assert.equal(await lastCrumb(), "home");
  });

  for (const key of ["Shift+F10", "ContextMenu"]) {
    test(`${key} opens the selection's menu under its row, with the first entry focused`, async () => {
      await row(page, "f.txt").click();
      await page.keyboard.press(key);
      await page.waitForSelector("#menu:not(.hidden)");
      const items = await page.$$eval("#menu button span", (s) => s.map((x) => x.textContent));
      assert.equal(items[0], "Open");
      assert.ok(items.includes("Rename"));
      const [menu, picked] = await Promise.all([page.locator("#menu").boundingBox(), row(page, "f.txt").boundingBox()]);
      assert.ok(Math.abs(menu.y - (picked.y + picked.height)) < 4, `menu at ${menu.y}, row ends at ${picked.y + picked.height}`);
      assert.match(await focused(), /^Open/);
      // Only one menu: the web view's own keyboard menu did not open ours a second time elsewhere.
      await page.keyboard.press("Escape");
      assert.equal(await page.locator("#menu").isVisible(), false);
    });
  }

  test("the menu key with nothing selected opens the folder's menu", async () => {
    await page.keyboard.press("ContextMenu");
    await page.waitForSelector("#menu:not(.hidden)");
    const items = await page.$$eval("#menu button span", (s) => s.map((x) => x.textContent));
    assert.ok(items.includes("New folder"), items.join(", "));
    await page.keyboard.press("Escape");
  });

  test("the mouse's back and forward buttons move in the history", async () => {
    await row(page, "a").dblclick();
    await page.waitForFunction(() => document.querySelector("#crumbs .crumb.last")?.textContent === "a");
    await settle();
    const cdp = await page.context().newCDPSession(page);
    const box = await page.locator("#list").boundingBox();
    const click = async (button) => {
      for (const type of ["mousePressed", "mouseReleased"]) {
        await cdp.send("Input.dispatchMouseEvent", { type, button, x: box.x + 200, y: box.y + 200, clickCount: 1 });
      }
    };
    await click("back");
    await page.waitForFunction(() => document.querySelector("#crumbs .crumb.last")?.textContent === "home");
    await settle();
    await click("forward");
    await page.waitForFunction(() => document.querySelector("#crumbs .crumb.last")?.textContent === "a");
    await settle();
    // The page itself stays: the web view's own history was not used.
    assert.equal(await page.evaluate(() => document.documentElement.dataset.started), "1");
  });
});
