// Tabs: opening, the close rules, cycling with wrap-around, middle clicks,
// and what each tab keeps of its own.
import assert from "node:assert/strict";
import path from "node:path";
import { beforeEach, test } from "node:test";
import { at, drawn, pageSuite, row, selectedNames, settled } from "./harness.mjs";

const suite = pageSuite({ home: { a: { "a1.txt": "1" }, b: { "b1.txt": "1" }, c: {}, "f.txt": "f" } });
let home;
let page;
beforeEach(() => {
  ({ home, page } = suite);
});

/** Tab labels as drawn at the latest frame, the active one in brackets. */
const tabs = async () => {
  await drawn(page);
  return page.$$eval(".tab", (all) => all.map((t) => (t.classList.contains("on") ? `[${t.textContent}]` : t.textContent)));
};

async function goTo(name) {
  await page.keyboard.press("Control+l");
  await page.keyboard.type(path.join(home, name));
  await page.keyboard.press("Enter");
  await at(page, name);
}

/** Three tabs at a, b and c, the last one active. */
async function threeTabs() {
  await goTo("a");
  await page.click("#addTab");
  await goTo("b");
  await page.keyboard.press("Control+t");
  await goTo("c");
  assert.deepEqual(await tabs(), ["a", "b", "[c]"]);
}

test("one tab has no close button and Ctrl+W does nothing", async () => {
  assert.deepEqual(await tabs(), ["[home]"]);
  assert.equal(await page.locator(".tab .x").count(), 0);
  await page.keyboard.press("Control+w");
  assert.deepEqual(await tabs(), ["[home]"]);
});

test("the new-tab button and Ctrl+T open the active tab's place; close buttons appear", async () => {
  await page.click("#addTab");
  await settled(page);
  assert.deepEqual(await tabs(), ["home", "[home]"]);
  assert.equal(await page.locator(".tab .x").count(), 2);
  assert.equal(await page.locator(".tab .x").first().getAttribute("title"), "Close tab (Ctrl+W)");
  await page.keyboard.press("Control+t");
  await settled(page);
  assert.deepEqual(await tabs(), ["home", "home", "[home]"]);
});

test("Ctrl+Tab and Ctrl+Shift+Tab cycle and wrap around", async () => {
  await threeTabs();
  await page.keyboard.press("Control+Tab");
  await at(page, "a");
  assert.deepEqual(await tabs(), ["[a]", "b", "c"]);
  await page.keyboard.press("Control+Shift+Tab");
  await at(page, "c");
  await page.keyboard.press("Control+Shift+Tab");
  await at(page, "b");
  assert.deepEqual(await tabs(), ["a", "[b]", "c"]);
});

test("closing the active last tab activates its left neighbour", async () => {
  await threeTabs();
  await page.keyboard.press("Control+w");
  await at(page, "b");
  assert.deepEqual(await tabs(), ["a", "[b]"]);
});

test("closing the active middle tab activates its right neighbour", async () => {
  await threeTabs();
  await page.locator(".tab").nth(1).click();
  await at(page, "b");
  await page.locator(".tab .x").nth(1).click();
  await at(page, "c");
  assert.deepEqual(await tabs(), ["a", "[c]"]);
});

test("closing a tab left of the active one keeps the same tab active", async () => {
  await threeTabs();
  await page.locator(".tab .x").first().click();
  await at(page, "c");
  assert.deepEqual(await tabs(), ["b", "[c]"]);
});

test("a middle click on a folder row opens it in a new tab; one on a tab closes it", async () => {
  await row(page, "b").click({ button: "middle" });
  await at(page, "b");
  assert.deepEqual(await tabs(), ["home", "[b]"]);
  await row(page, "f.txt").waitFor({ state: "detached" });
  await page.locator(".tab").first().click({ button: "middle" });
  await at(page, "b");
  assert.deepEqual(await tabs(), ["[b]"]);
});

test("a middle click on a file row opens no tab", async () => {
  await row(page, "f.txt").click({ button: "middle" });
  await settled(page);
  assert.deepEqual(await tabs(), ["[home]"]);
});

test("each tab keeps its own location, history and selection", async () => {
  await row(page, "a").dblclick();
  await at(page, "a");
  await row(page, "a1.txt").click();
  await page.click("#addTab");
  await at(page, "a");
  assert.deepEqual(await selectedNames(page), []);
  await goTo("b");
  await page.locator(".tab").first().click();
  await at(page, "a");
  assert.deepEqual(await selectedNames(page), ["a1.txt"]);
  await page.click("#back");
  await at(page, "home");
});

test("clicking the active tab lists its folder again", async () => {
  const { writeFile } = await import("node:fs/promises");
  await writeFile(path.join(home, "later.txt"), "x");
  await page.locator(".tab.on").click();
  await row(page, "later.txt").waitFor();
  assert.deepEqual(await tabs(), ["[home]"]);
});
