// The real program shows a picture from a local folder in the preview pane,
// in the home folder and outside it, through its own file URL.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeHome, program, startDisplay, startDriver, waitFor } from "./harness.mjs";
import { png } from "../support/png.mjs";

let display;
let profile;
let driver;
let elsewhere;
before(async () => {
  display = await startDisplay();
  profile = await makeHome({ display: display.display });
  await mkdir(path.join(profile.home, "pics"));
  await writeFile(path.join(profile.home, "pics", "Holiday #1 ü.PNG"), png(48, 32));
  elsewhere = await mkdtemp(path.join(os.tmpdir(), "quarn-app-pics-"));
  await writeFile(path.join(elsewhere, "chart.png"), png(30, 20));
  driver = await startDriver(profile.env);
});
after(async () => {
  await driver?.stop();
  await display?.stop();
  await profile?.remove();
  if (elsewhere) await rm(elsewhere, { recursive: true, force: true });
});

test("a picture in any local folder loads in the preview pane", { timeout: 180_000 }, async () => {
  const session = await driver.launch(program("quarn"));
  try {
    for (const [folder, size] of [[path.join(profile.home, "pics"), [48, 32]], [elsewhere, [30, 20]]]) {
      // The old document's mark is cleared first, so the wait below cannot
      // pass on the page that is about to go away.
      await session.execute(
        "localStorage.setItem('quarn.lastLoc', JSON.stringify({ kind: 'local', path: arguments[0] })); document.documentElement.dataset.started = '0'; location.reload();",
        folder,
      );
      await waitFor("the folder's row", () =>
        session.execute("return document.documentElement.dataset.started === '1' && document.querySelectorAll('#rows .row').length === 1;"),
      );
      // The row is pressed inside the wait: the list may be drawn again
      // (a second listing at start) between a separate find and press.
      const got = await waitFor("the picture to load", () =>
        session.execute(`
          const i = document.querySelector('#preview img.pvimg');
          if (i && i.complete && i.naturalWidth > 0) return [i.naturalWidth, i.naturalHeight, i.src];
          const row = document.querySelector('#rows .row');
          if (row && !row.classList.contains('sel')) row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
          return null;`),
      );
      assert.deepEqual(got.slice(0, 2), size);
      assert.match(got[2], /^quarn:\/\/app\/fs\//);
    }
  } finally {
    await session.end();
  }
});
