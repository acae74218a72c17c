// A folder of 100000 entries: the list keeps only the rows in view (plus a
// margin) in the document, wherever it is scrolled.
import assert from "node:assert/strict";
import { closeSync, openSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";
import { at, launchChromium, makeTree, openQuarn, selectedNames, startDevhost } from "./harness.mjs";

const COUNT = 100_000;
let tree;
let host;
let browser;
let page;

before(async () => {
  tree = await makeTree({ home: {} });
  const big = path.join(tree.root, "home", "big");
  await mkdir(big);
  for (let i = 0; i < COUNT; i++) closeSync(openSync(path.join(big, `item-${i}.txt`), "w"));
  host = await startDevhost({ env: { HOME: path.join(tree.root, "home") } });
  browser = await launchChromium();
  page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: big } }, plainReplies: true });
  await at(page, "big");
});

after(async () => {
  await browser?.close();
  await host?.stop();
  await tree?.remove();
});

/** data-i of the rows in the document. */
const drawn = () => page.$$eval("#rows .row", (rows) => rows.map((r) => Number(r.dataset.i)));

test("fewer than 100 rows exist at the top, in the middle and at the end", { timeout: 120_000 }, async () => {
  assert.equal(await page.locator("#status span").first().textContent(), "100000 items");
  assert.equal(await page.evaluate(() => document.getElementById("spacer").offsetHeight), COUNT * 32);
  let rows = await drawn();
  assert.ok(rows.length < 100, `${rows.length} rows at the top`);
  assert.equal(rows[0], 0);

  await page.evaluate(() => (document.getElementById("list").scrollTop = 50_000 * 32));
  await page.waitForFunction(() => document.querySelector("#rows .row")?.dataset.i === "49990");
  rows = await drawn();
  assert.ok(rows.length < 100, `${rows.length} rows in the middle`);
  // Numeric collation over the whole folder: row i is item-i.
  assert.equal(await page.locator('#rows .row[data-i="50000"] .t').textContent(), "item-50000.txt");

  await page.focus("#list");
  await page.keyboard.press("End");
  await page.waitForFunction((n) => document.querySelector("#rows .row:last-child")?.dataset.i === String(n - 1), COUNT);
  assert.deepEqual(await selectedNames(page), ["item-99999.txt"]);
  rows = await drawn();
  assert.ok(rows.length < 100, `${rows.length} rows at the end`);
  const box = await page.locator('#rows .row[data-i="99999"]').boundingBox();
  const list = await page.locator("#list").boundingBox();
  assert.ok(box.y + box.height <= list.y + list.height + 0.5, "the last row is in view");
});
