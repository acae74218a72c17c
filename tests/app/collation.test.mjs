// The real program sorts names without regard to case and with numbers by
// value even when the system is left at the C locale (LANG=C.UTF-8, a plain
// Debian without locales): the web view then reports a POSIX collation,
// which would put every upper-case name first.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeHome, program, startDisplay, startDriver, waitFor } from "./harness.mjs";

const NAMES = ["beta", "Zeta", "alpha", "Alpha2", "file10", "File2", "Mango"];

let display;
let profile;
let driver;
before(async () => {
  display = await startDisplay();
  profile = await makeHome({ display: display.display, env: { LANG: "C.UTF-8", LC_ALL: "C.UTF-8", LANGUAGE: "" } });
  await mkdir(path.join(profile.home, "names"));
  for (const name of NAMES) await writeFile(path.join(profile.home, "names", name), "x");
  driver = await startDriver(profile.env);
});
after(async () => {
  await driver?.stop();
  await display?.stop();
  await profile?.remove();
});

test("under LANG=C.UTF-8 names sort without regard to case", { timeout: 180_000 }, async () => {
  const session = await driver.launch(program("quarn"));
  try {
    await session.execute(
      "localStorage.setItem('quarn.lastLoc', JSON.stringify({ kind: 'local', path: arguments[0] })); document.documentElement.dataset.started = '0'; location.reload();",
      path.join(profile.home, "names"),
    );
    const shown = await waitFor("the folder's rows", () =>
      session.execute(`
        if (document.documentElement.dataset.started !== '1') return null;
        const rows = [...document.querySelectorAll('#rows .row .nm .t')].map((t) => t.textContent);
        return rows.length === ${NAMES.length} ? rows : null;`),
    );
    const locale = await session.execute("return new Intl.Collator().resolvedOptions().locale;");
    assert.deepEqual(shown, ["alpha", "Alpha2", "beta", "File2", "file10", "Mango", "Zeta"], `web view's locale: ${locale}`);
  } finally {
    await session.end();
  }
});
