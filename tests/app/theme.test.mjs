// Light or dark follows GTK's theme and the desktop's settings portal, live;
// without a compositor (Xvfb has none) the window paints the theme's solid
// background behind the page.
import assert from "node:assert/strict";
import { after, describe, test } from "node:test";

import { findWindow, pixel, startFakePortal, startQuarn, startSessionBus, waitFor } from "./harness.mjs";

// A document that paints nothing, so what shows is the host's background.
// The view refuses every page but its own, except this empty one.
const emptyPage = "about:blank";

const looks = {
  dark: { dark: true, background: "#1c1f24" },
  light: { dark: false, background: "#f3f5f8" },
};

async function assertLook(quarn, window, { dark, background }) {
  await waitFor(`a ${dark ? "dark" : "light"} page`, async () =>
    (await quarn.session.execute("return matchMedia('(prefers-color-scheme: dark)').matches;")) === dark,
  );
  await waitFor(`the window's middle to show ${background}`, async () =>
    (await pixel(quarn.env, window, 640, 400)) === background ? true : undefined,
  );
}

const cases = [
  { theme: "GTK's default theme", env: {}, dark: false, background: "#f3f5f8" },
  { theme: "GTK_THEME=Adwaita:dark", env: { GTK_THEME: "Adwaita:dark" }, dark: true, background: "#1c1f24" },
];

for (const { theme, env, dark, background } of cases) {
  describe(`under ${theme}`, { timeout: 120_000 }, () => {
    let quarn;
    after(() => quarn?.stop());

    test(`the page is ${dark ? "dark" : "light"} on a ${background} background`, async () => {
      quarn = await startQuarn({ env });
      const scheme = "return matchMedia('(prefers-color-scheme: dark)').matches;";
      assert.equal(await quarn.session.execute(scheme), dark);
      const window = await findWindow(quarn.env);
      await quarn.session.navigate(emptyPage);
      await assertLook(quarn, window, { dark, background });
    });
  });
}

describe("with the desktop's settings portal", { timeout: 120_000 }, () => {
  let bus;
  let portal;
  let quarn;
  after(async () => {
    await quarn?.stop();
    await portal?.stop();
    await bus?.stop();
  });

  test("the page starts as the portal says and follows its changes", async () => {
    bus = await startSessionBus();
    portal = await startFakePortal(bus.address, 1);
    quarn = await startQuarn({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    const window = await findWindow(quarn.env);
    await quarn.session.navigate(emptyPage);
    await assertLook(quarn, window, looks.dark);
    for (const [scheme, look] of [[2, looks.light], [1, looks.dark], [0, looks.light]]) {
      await portal.set(scheme);
      await assertLook(quarn, window, look);
    }
  });
});
