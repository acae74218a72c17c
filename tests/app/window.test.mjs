// The real program's window and page: title, sizes, X11 properties, the page
// it renders and the quarn:// scheme that serves it.
import assert from "node:assert/strict";
import { copyFile, stat, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { findWindow, run, startQuarn, waitFor, windowGeometry } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const icon = path.join(root, "data/icons/live.tolvane.quarn-16.png");

describe("the main window", { timeout: 180_000 }, () => {
  let quarn;
  let window;
  before(async () => {
    quarn = await startQuarn();
    window = await findWindow(quarn.env);
  });
  after(() => quarn?.stop());

  test("opens titled after the shown folder with a 1280x800 page", async () => {
    // The page starts in the home folder and names it; the window follows.
    const title = `${path.basename(quarn.home)} — Quarn`;
    await waitFor("the page's title", async () => (await quarn.session.title()) === title);
    await waitFor("the window's title", async () => (await run("xdotool", ["getwindowname", window], quarn.env)).trim() === title);
    assert.deepEqual(await quarn.session.innerSize(), [1280, 800]);
    assert.deepEqual(await windowGeometry(quarn.env, window), [1280, 800]);
  });

  test("tells the window manager its class, minimum size and icons", async () => {
    // -len: xprop cuts long properties short, and the icons take 350 kB.
    const props = await run(
      "xprop",
      ["-len", "10000000", "-id", window, "WM_CLASS", "WM_NORMAL_HINTS", "_NET_WM_ICON"],
      quarn.env,
    );
    assert.match(props, /WM_CLASS\(STRING\) = "live\.tolvane\.quarn", "live\.tolvane\.quarn"/);
    assert.match(props, /program specified minimum size: 720 by 480/);
    const sizes = [...props.matchAll(/Icon \((\d+) x \d+\)/g)].map((m) => Number(m[1]));
    assert.deepEqual(sizes, [16, 32, 48, 64, 128, 256]);
  });

  // Each way asks for 400x300 first (the window must stop at the minimum),
  // then for 1000x700 (the window really follows a request it may obey).
  const resizers = [
    { how: "WebDriver Set Window Rect", resize: (w, h) => quarn.session.setWindowSize(w, h) },
    { how: "xdotool windowsize", resize: (w, h) => run("xdotool", ["windowsize", window, `${w}`, `${h}`], quarn.env) },
  ];
  for (const { how, resize } of resizers) {
    test(`is never smaller than 720x480 (${how})`, async () => {
      for (const [asked, expected] of [
        [[400, 300], [720, 480]],
        [[1000, 700], [1000, 700]],
        [[600, 900], [720, 900]],
      ]) {
        await resize(...asked);
        await waitFor(`a ${expected.join("x")} window after asking for ${asked.join("x")}`, async () => {
          const [inner, outer] = [await quarn.session.innerSize(), await windowGeometry(quarn.env, window)];
          return inner.join("x") === expected.join("x") && outer.join("x") === expected.join("x");
        });
      }
    });
  }

  test("renders the embedded page", async () => {
    await waitFor("the page's start-up", () => quarn.session.execute("return document.documentElement.dataset.started === '1'"));
    const page = await quarn.session.execute(`return {
      url: location.href,
      title: document.title,
      app: document.getElementById("app") !== null,
      // The style sheet and the module script are refused when served with
      // the wrong type; the page's script marks the document once it ran.
      styled: [...document.styleSheets].some((sheet) => sheet.cssRules.length > 0),
      scripted: document.documentElement.dataset.started === "1",
      secure: isSecureContext,
      platform: window.__quarn.platform,
    };`);
    assert.deepEqual(page, {
      url: "quarn://app/index.html",
      title: `${path.basename(quarn.home)} — Quarn`,
      app: true,
      styled: true,
      scripted: true,
      secure: true,
      platform: "linux",
    });
  });

  test("installs the bridge in its own page before the page's scripts run", async () => {
    // Only the quarn://app page gets the bridge (foreign.test.mjs shows the
    // view shows no other). A page loaded afresh has it as the bridge
    // script defines it: fixed, so the page's own scripts cannot replace it.
    await quarn.session.navigate("quarn://app/index.html");
    const bridge = await quarn.session.execute(`
      const own = Object.getOwnPropertyDescriptor(window, "__quarn");
      return { type: typeof own.value, writable: own.writable, configurable: own.configurable,
               started: performance.getEntriesByType("navigation")[0].type };`);
    assert.deepEqual(bridge, { type: "object", writable: false, configurable: false, started: "navigate" });
  });

  test("carries commands and their refusals over the bridge", async () => {
    const cases = [
      { name: "list_dirs", args: {}, err: "Command list_dirs not found" },
      { name: "list_dir", args: {}, err: "command list_dir missing required key path" },
      { name: "list_dir", args: { path: 7 }, err: /^invalid args `path` for command `list_dir`: / },
      { name: "places", args: {}, ok: (value) => Array.isArray(value) },
    ];
    for (const { name, args, err, ok } of cases) {
      const outcome = await quarn.session.invoke(name, args);
      if (err instanceof RegExp) assert.match(outcome.err, err, name);
      else if (err) assert.deepEqual(outcome, { err }, name);
      else assert.ok(ok(outcome.ok), `${name}: ${JSON.stringify(outcome)}`);
    }
    const malformed = await quarn.session.execute(`
      const post = (body) => fetch("/__quarn/invoke", { method: "POST", body }).then((r) => r.json());
      return Promise.all(["nope", "[]", '{"args":{}}', '{"cmd":7}'].map(post));`);
    assert.deepEqual(malformed, Array(4).fill({ err: "The page sent a malformed command request." }));
  });

  test("serves assets with their types and refuses unknown paths", async () => {
    const answers = await quarn.session.execute(`
      const asset = (path) => fetch(path).then(async (r) => [r.status, r.headers.get("content-type")]);
      const script = document.querySelector("script[type=module]").getAttribute("src");
      const style = document.querySelector("link[rel=stylesheet]").getAttribute("href");
      return Promise.all([asset("/index.html"), asset(script), asset(style), asset("/assets/missing.js"),
                          fetch("/__quarn/invoke").then((r) => r.status)]);`);
    const [document, script, style, missing, invokeByGet] = answers;
    assert.deepEqual(document, [200, "text/html; charset=utf-8"]);
    assert.equal(script[0], 200);
    assert.match(script[1], /^text\/javascript/);
    assert.equal(style[0], 200);
    assert.match(style[1], /^text\/css/);
    assert.equal(missing[0], 404);
    assert.equal(invokeByGet, 405);
  });

  test("serves local files for previews by their encoded path", async () => {
    const odd = path.join(quarn.home, "a b#%?ü.PNG");
    await copyFile(icon, odd);
    await writeFile(path.join(quarn.home, "notes.txt"), "x");
    const read = (file) =>
      quarn.session.execute(
        `return fetch(window.__quarn.fileUrl(arguments[0])).then(async (r) =>
           [r.status, r.headers.get("content-type"), (await r.arrayBuffer()).byteLength]);`,
        file,
      );
    const cases = [
      { file: odd, expected: [200, "image/png", (await stat(icon)).size] },
      { file: path.join(quarn.home, "notes.txt"), expected: [200, "application/octet-stream", 1] },
      { file: path.join(quarn.home, "missing.png"), status: 404 },
      { file: quarn.home, status: 404 },
      { file: "relative.png", status: 404 },
    ];
    for (const { file, expected, status } of cases) {
      const answer = await read(file);
      if (expected) assert.deepEqual(answer, expected, file);
      else assert.equal(answer[0], status, file);
    }
    const drawn = await quarn.session.execute(
      `return new Promise((done) => { const img = new Image();
         img.onload = () => done([img.naturalWidth, img.naturalHeight]); img.onerror = () => done("error");
         img.src = window.__quarn.fileUrl(arguments[0]); });`,
      odd,
    );
    assert.deepEqual(drawn, [16, 16]);
  });
});
