// Names cannot disguise themselves: a file named `invoice<U+202E>fdp.exe`
// would read "invoiceexe.pdf" wherever the page obeyed the override. The
// list, the preview's title and path and the trash question show it in the
// order of its characters, with the override as a visible mark, and a name
// in a right-to-left script stays whole without reordering what follows it.
import assert from "node:assert/strict";
import path from "node:path";
import { beforeEach, test } from "node:test";

import { at, drawn, openQuarn, pageSuite, row } from "./harness.mjs";

const DISGUISED = "invoice\u202Efdp.exe";

const suite = pageSuite(
  { home: { files: { [DISGUISED]: "MZ", "plain.txt": "p" } } },
  {
    open: async ({ browser, host, home }) => {
      const page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: path.join(home, "files") } } });
      await at(page, "files");
      return page;
    },
  },
);
let page;
beforeEach(() => {
  page = suite.page;
});

/**
 * The text of the element at `selector` in the order it appears on screen,
 * left to right: each visible character by where it is drawn.
 */
function onScreen(selector) {
  return page.$eval(selector, (element) => {
    const drawnChars = [];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent;
      for (let i = 0; i < text.length; ) {
        const size = text.codePointAt(i) > 0xffff ? 2 : 1;
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + size);
        const box = range.getBoundingClientRect();
        if (box.width > 0) drawnChars.push({ x: box.left + box.width / 2, c: text.slice(i, i + size) });
        i += size;
      }
    }
    // One line each: the order on screen is the order from left to right.
    drawnChars.sort((a, b) => a.x - b.x);
    return drawnChars.map((d) => d.c).join("");
  });
}

test("an overriding name reads in its own order, the override shown, in the list, the preview and the trash question", async () => {
  const shown = "invoice⟨RLO⟩fdp.exe";
  const line = row(page, DISGUISED.replace("\u202E", "⟨RLO⟩"));
  await line.waitFor();
  await line.click();
  await drawn(page);
  assert.equal(await onScreen("#rows .row.sel .t"), shown);
  assert.notEqual(await onScreen("#rows .row.sel .t"), "invoiceexe.pdf");
  // The mark names the character it stands for.
  assert.equal(await page.$eval("#rows .row.sel .t .bidi", (m) => m.title), "U+202E RIGHT-TO-LEFT OVERRIDE");

  await page.locator("#preview .pvtitle").waitFor();
  assert.equal(await onScreen("#preview .pvtitle"), shown);
  // The long path on one line, so left to right is its whole order.
  await page.addStyleTag({ content: "#preview .pvpath { white-space: nowrap !important; overflow: visible !important; }" });
  assert.ok((await onScreen("#preview .pvpath")).endsWith(`/files/${shown}`), await onScreen("#preview .pvpath"));

  await page.keyboard.press("Delete");
  await page.locator("#dlg h2").waitFor();
  assert.equal(await onScreen("#dlg h2"), `Move "${shown}" to the Trash?`);
  await page.keyboard.press("Escape");
});
