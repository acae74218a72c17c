// Start-up: the tab strip, the breadcrumbs and the sidebar with its places
// are drawn as soon as their data is there, while the first listing (a large
// home folder) is still on its way.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { at, launchChromium, makeTree, startDevhost } from "./harness.mjs";

let tree;
let host;
let browser;
before(async () => {
  tree = await makeTree({ home: { "notes.txt": "n", work: {} } });
  host = await startDevhost({ env: { HOME: path.join(tree.root, "home") } });
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await host?.stop();
  await tree?.remove();
});

test("the chrome is drawn before the first listing arrives", async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  try {
    // Hold the first listing back until the chrome has been looked at.
    let release;
    const held = new Promise((resolve) => (release = resolve));
    let listings = 0;
    await page.route("**/__quarn/invoke**", async (route) => {
      if (route.request().postData()?.includes('"cmd":"list_dir"') && listings++ === 0) await held;
      await route.continue();
    });
    await page.goto(host.url);
    await page.waitForFunction(() => document.querySelector("#side .si") !== null, null, { timeout: 10_000 });
    const chrome = await page.evaluate(() => ({
      tabs: [...document.querySelectorAll(".tab")].map((t) => t.textContent),
      crumbs: [...document.querySelectorAll("#crumbs .crumb")].map((c) => c.textContent),
      places: document.querySelectorAll("#side .si").length,
      headerButtons: document.querySelectorAll("#thead button").length,
      status: document.getElementById("status").textContent,
      rows: document.querySelectorAll("#rows .row").length,
    }));
    assert.deepEqual(chrome.tabs, ["home"]);
    assert.equal(chrome.crumbs.at(-1), "home");
    assert.ok(chrome.places > 0, "the sidebar lists the places");
    assert.equal(chrome.headerButtons, 5);
    assert.equal(chrome.status, "Loading…");
    assert.equal(chrome.rows, 0, "the listing is still held back");
    release();
    await at(page, "home");
    await page.waitForFunction(() => document.documentElement.dataset.started === "1");
    assert.equal(await page.locator("#rows .row").count(), 2);
  } finally {
    await page.close();
  }
});
