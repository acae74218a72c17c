// A local file the dev host serves for the preview is content, never code:
// an SVG holding script, opened as a document of its own (as "Open image in
// new tab" on the preview picture does), runs nothing, so it cannot reach
// the bridge that shares its origin. The same picture still shows as an
// image.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { launchChromium, startDevhost, started } from "./harness.mjs";

let host;
let browser;
let dir;

before(async () => {
  host = await startDevhost();
  browser = await launchChromium();
  dir = await mkdtemp(path.join(os.tmpdir(), "quarn-e2e-served-"));
});

after(async () => {
  await browser?.close();
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

/**
 * An SVG whose script asks the bridge to make `made` in `parent` (a
 * synchronous request, so it is done by the time the document has loaded)
 * and marks the document as run.
 */
function hostileSvg(parent, made) {
  const request = JSON.stringify({ cmd: "make_dir", args: { parent, name: made } });
  return `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
<rect width="40" height="40" fill="#c33"/>
<script><![CDATA[
  document.documentElement.setAttribute("data-ran", "1");
  const xhr = new XMLHttpRequest();
  xhr.open("POST", "/__quarn/invoke", false);
  xhr.setRequestHeader("Content-Type", "application/json");
  xhr.send(${JSON.stringify(request)});
]]></script>
</svg>`;
}

test("an SVG with script opened as a document runs no command and shows no script result", async () => {
  const svg = path.join(dir, "picture.svg");
  await writeFile(svg, hostileSvg(dir, "made-by-the-picture"));
  // The page and a second tab in one browser session: the tab has the
  // page's cookie, as a tab opened from the preview's picture would.
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(host.url);
  await started(page);
  try {
    const url = await page.evaluate((p) => window.__quarn.fileUrl(p), svg);
    const tab = await context.newPage();
    const response = await tab.goto(new URL(url, host.origin).href);
    assert.equal(response.status(), 200);
    const headers = response.headers();
    assert.match(headers["content-security-policy"], /(^|;)\s*sandbox\b/);
    assert.match(headers["content-security-policy"], /script-src 'none'/);
    assert.equal(headers["x-content-type-options"], "nosniff");
    await tab.waitForLoadState("load");
    assert.equal(await tab.evaluate(() => document.documentElement.getAttribute("data-ran")), null);
    assert.equal(existsSync(path.join(dir, "made-by-the-picture")), false, "the picture's script made a folder");
    await tab.close();

    // The same script run by the page itself does make the folder: the
    // request the picture tried is one that would have worked.
    const made = await page.evaluate(
      (parent) => window.__quarn.invoke("make_dir", { parent, name: "made-by-the-page" }).then(() => "made"),
      dir,
    );
    assert.equal(made, "made");
    assert.equal(existsSync(path.join(dir, "made-by-the-page")), true);

    // As a picture in the page it still shows.
    const width = await page.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      return img.naturalWidth;
    }, url);
    assert.equal(width, 40);
  } finally {
    await context.close();
  }
});
