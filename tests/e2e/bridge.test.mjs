// The page and the command bridge in Chromium, against the real dev host and
// the real command table.
import assert from "node:assert/strict";
import http from "node:http";
import { after, before, describe, test } from "node:test";
import { projectVersion } from "../support/version.mjs";
import { launchChromium, startDevhost } from "./harness.mjs";


let host;
let browser;
let page;

before(async () => {
  host = await startDevhost();
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(host.url);
  await page.waitForFunction(() => document.documentElement.dataset.started === "1");
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

/** Runs a command through the page's bridge; gives {ok} or {err, type}. */
function invoke(name, args) {
  return page.evaluate(
    ([n, a]) =>
      window.__quarn.invoke(n, a).then(
        (ok) => ({ ok }),
        (err) => ({ err, type: typeof err }),
      ),
    [name, args],
  );
}

describe("the document", () => {
  test("has the title, language, encoding and every element of the skeleton", async () => {
    const served = await page.evaluate(async () => {
      // As served, before the page script changed anything.
      const doc = new DOMParser().parseFromString(await (await fetch("/index.html")).text(), "text/html");
      return ["pathInput", "projects", "empty", "jobs", "menu", "modal", "palette", "toast"].filter(
        (id) => !doc.getElementById(id)?.classList.contains("hidden"),
      );
    });
    assert.deepEqual(served, []);
    const facts = await page.evaluate(() => ({
      title: document.title,
      lang: document.documentElement.lang,
      charset: document.characterSet,
      missing: [
        "app", "tabs", "back", "fwd", "up", "refresh", "crumbs", "pathInput", "filterIco", "filter", "side",
        "viewSeg", "sortChips", "groupDate", "showHidden", "foldersFirst", "attn", "listWrap", "thead", "list",
        "spacer", "rows", "projects", "empty", "jobs", "status", "preview", "menu", "modal", "dlg", "palette",
        "palInput", "palList", "toast",
      ].filter((id) => !document.getElementById(id)),
      classes: [".tabs#tabs", ".toolbar", ".ib#back", ".filter", ".main", ".content", ".viewbar"].filter(
        (sel) => !document.querySelector(sel),
      ),
      listFocusable: document.getElementById("list").tabIndex >= 0,
      filterPlaceholder: document.getElementById("filter").placeholder,
      spellcheck: [document.getElementById("filter").spellcheck, document.getElementById("pathInput").spellcheck],
      checked: ["groupDate", "showHidden", "foldersFirst"].map((id) => document.getElementById(id).checked),
      views: [...document.querySelectorAll("#viewSeg button")].map((b) => [b.dataset.view, b.textContent]),
      hint: document.querySelector(".filter kbd")?.textContent,
      parentOfApp: document.getElementById("app").parentElement.tagName,
      afterApp: [...document.body.children].map((el) => el.id),
    }));
    // The page names the shown folder in its title.
    assert.match(facts.title, /^.+ — Quarn$/);
    assert.equal(facts.lang, "en");
    assert.equal(facts.charset, "UTF-8");
    assert.deepEqual(facts.missing, []);
    assert.deepEqual(facts.classes, []);
    assert.equal(facts.listFocusable, true);
    assert.equal(facts.filterPlaceholder, "Filter this folder");
    assert.deepEqual(facts.spellcheck, [false, false]);
    assert.deepEqual(facts.checked, [false, false, true]);
    assert.deepEqual(facts.views, [["files", "Files"], ["projects", "Projects"]]);
    assert.equal(facts.hint, "Ctrl K");
    assert.equal(facts.parentOfApp, "BODY");
    // The panel of fetch and pull results is added by the page.
    assert.deepEqual(facts.afterApp, ["app", "menu", "modal", "palette", "toast", "sync"]);
  });

  test("paints the light and the dark theme colours", async () => {
    const colours = {};
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      colours[scheme] = await page.evaluate(() => {
        const style = getComputedStyle(document.documentElement);
        return ["--bg", "--bg-solid", "--accent", "--crit"].map((p) => style.getPropertyValue(p).trim());
      });
    }
    await page.emulateMedia({ colorScheme: null });
    assert.deepEqual(colours.light, ["#f3f5f8d1", "#f3f5f8", "#0f6cbd", "#c42b1c"]);
    assert.deepEqual(colours.dark, ["#1c1f24cc", "#1c1f24", "#4ca0f0", "#ff7a6b"]);
  });

  test("white text on the primary and the danger buttons has at least 4.5:1 contrast in both themes", async () => {
    const luminance = ([r, g, b]) => {
      const f = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
      return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
    };
    const ratio = (a, b) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      const seen = await page.evaluate(() => {
        const out = [];
        for (const cls of ["btn pri", "btn pri danger"]) {
          const b = document.createElement("button");
          b.className = cls;
          b.textContent = "OK";
          document.body.append(b);
          const style = getComputedStyle(b);
          const rgb = (text) => text.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
          out.push({ cls, fill: rgb(style.backgroundColor), ink: rgb(style.color) });
          b.remove();
        }
        return out;
      });
      for (const { cls, fill, ink } of seen) {
        const contrast = ratio(fill, ink);
        assert.ok(contrast >= 4.5, `${scheme} ${cls}: ${contrast.toFixed(2)}:1 for rgb(${fill}) under rgb(${ink})`);
      }
    }
    await page.emulateMedia({ colorScheme: null });
  });

  test("the bridge tells the platform and makes file URLs on its own origin", async () => {
    const served = await page.evaluate(async () => {
      // As served, before the page script changed anything.
      const doc = new DOMParser().parseFromString(await (await fetch("/index.html")).text(), "text/html");
      return ["pathInput", "projects", "empty", "menu", "modal", "palette", "toast"].filter(
        (id) => !doc.getElementById(id)?.classList.contains("hidden"),
      );
    });
    assert.deepEqual(served, []);
    const facts = await page.evaluate(() => ({
      platform: window.__quarn.platform,
      url: window.__quarn.fileUrl("/tmp/a b#c.png"),
    }));
    assert.equal(facts.platform, "linux");
    assert.equal(facts.url, "/__quarn/fs?path=%2Ftmp%2Fa%20b%23c.png");
  });
});

describe("dispatch through the bridge", () => {
  const refusals = [
    ["list_dirs", { path: "/", detect: true }, "Command list_dirs not found"],
    ["List_dir", { path: "/", detect: true }, "Command List_dir not found"],
    ["list_dir", { path: "/" }, "command list_dir missing required key detect"],
    ["rename_path", { path: "/a", new_name: "b" }, "command rename_path missing required key newName"],
    ["search", { root: "/", query: "x", limit: -1 },
      "invalid args `limit` for command `search`: invalid value: integer `-1`, expected a non-negative integer"],
    ["search", { root: "/", query: "x", limit: 2.5 },
      "invalid args `limit` for command `search`: invalid type: floating point `2.5`, expected a non-negative integer"],
    ["list_dir", { path: null, detect: true },
      "invalid args `path` for command `list_dir`: invalid type: null, expected a string"],
    ["list_dir", { path: "/", detect: "true" },
      "invalid args `detect` for command `list_dir`: invalid type: string \"true\", expected a boolean"],
  ];
  for (const [name, args, text] of refusals) {
    test(`${name} ${JSON.stringify(args)} is refused with the exact text`, async () => {
      assert.deepEqual(await invoke(name, args), { err: text, type: "string" });
    });
  }

  test("extra keys are ignored and the command's own body answers", async () => {
    // folder_size has no `detect`; a missing folder measures 0.
    assert.deepEqual(await invoke("folder_size", { path: "/nonexistent-quarn", detect: true }), { ok: 0 });
  });

  test("a worker body that throws answers the panic text", async () => {
    const answer = await invoke("probe_panic", {});
    assert.match(answer.err, /^task \d+ panicked with message probe failure$/);
  });

  test("worker replies come in finishing order: a fast request overtakes a slow one", async () => {
    const order = await page.evaluate(async () => {
      const seen = [];
      const slow = window.__quarn.invoke("probe_sleep", { ms: 800 }).then((v) => seen.push(v));
      const fast = window.__quarn.invoke("probe_sleep", { ms: 0 }).then((v) => seen.push(v));
      await Promise.all([slow, fast]);
      return seen;
    });
    assert.deepEqual(order, [0, 800]);
  });

  test("a main command answers while a slow worker is still running", async () => {
    const order = await page.evaluate(async () => {
      const seen = [];
      const slow = window.__quarn.invoke("probe_sleep", { ms: 800 }).then(() => seen.push("worker"));
      const main = window.__quarn.invoke("places", {}).then(() => seen.push("main"));
      await Promise.all([slow, main]);
      return seen;
    });
    assert.deepEqual(order, ["main", "worker"]);
  });
});

describe("the host's services through the bridge", () => {
  const calls = async () => (await invoke("probe_service_calls", {})).ok;

  test("each allowed operation reaches the host's services, the updater's off the UI thread", async () => {
    // The page's own check at start has been answered (its button shows the
    // probe's offer), so the calls counted below are this test's alone.
    await page.locator("#doUpdate").waitFor();
    const before = (await calls()).length;
    const answers = [
      await invoke("updater:check", {}),
      await invoke("updater:download_and_install", { rid: 7, onEvent: 1 }),
      await invoke("process:restart", {}),
    ];
    assert.deepEqual(answers, [
      { ok: { rid: 1, currentVersion: projectVersion, version: "99.0.0", date: null, body: "probe", rawJson: "{}" } },
      { ok: null },
      { ok: null },
    ]);
    assert.deepEqual((await calls()).slice(before), [
      { operation: "updater:check", rid: null, ui_thread: false },
      { operation: "updater:download_and_install", rid: 7, ui_thread: false },
      { operation: "process:restart", rid: null, ui_thread: true },
    ]);
  });

  test("an operation outside the allowed list is refused with the exact text and never reaches them", async () => {
    const before = (await calls()).length;
    const refused = [
      ["process:exit", "Command process:exit not allowed by ACL"],
      ["updater:install", "Command updater:install not allowed by ACL"],
      ["window:close", "Command window:close not allowed by ACL"],
      ["updater:download_and_install", "command updater:download_and_install missing required key rid"],
      ["updater_check", "Command updater_check not found"],
    ];
    for (const [name, text] of refused) {
      assert.deepEqual(await invoke(name, {}), { err: text, type: "string" }, name);
    }
    assert.equal((await calls()).length, before);
  });

  test("the shipped dev host's updater wants a release key, and nothing outside the list runs", async () => {
    const shipped = await startDevhost({ program: "quarn-devhost" });
    try {
      const post = async (cmd, args = {}) => {
        const response = await fetch(`${shipped.origin}/__quarn/invoke`, {
          method: "POST",
          headers: { "X-Quarn-Token": shipped.token },
          body: JSON.stringify({ cmd, args }),
        });
        return response.json();
      };
      assert.deepEqual(
        [await post("updater:check"), await post("updater:download_and_install", { rid: 1 }), await post("process:exit")],
        [
          { err: "this build has no public key to verify updates with" },
          { err: "no update offer 1; check for updates again" },
          { err: "Command process:exit not allowed by ACL" },
        ],
      );
    } finally {
      await shipped.stop();
    }
  });
});

describe("the dev host guards its door", () => {
  function request(path, headers, body) {
    return new Promise((resolve, reject) => {
      const req = http.request(
        { host: "127.0.0.1", port: host.port, path, method: body ? "POST" : "GET", headers },
        (res) => {
          let text = "";
          res.on("data", (chunk) => (text += chunk));
          res.on("end", () => resolve({ status: res.statusCode, text }));
        },
      );
      req.on("error", reject);
      req.end(body);
    });
  }
  const own = () => `127.0.0.1:${host.port}`;
  const envelope = JSON.stringify({ cmd: "probe_sleep", args: { ms: 0 } });

  test("answers a request with the token, its own Host and its own Origin", async () => {
    const res = await request("/__quarn/invoke", { Host: own(), Origin: `http://${own()}`, "X-Quarn-Token": host.token }, envelope);
    assert.deepEqual(res, { status: 200, text: '{"ok":0}' });
  });

  test("a 10 KB request nested 5000 levels deep is refused, and the host keeps answering", async () => {
    const deep = "[".repeat(5000) + "]".repeat(5000);
    const body = `{"cmd":"list_dir","args":{"path":"/","detect":true,"x":${deep}}}`;
    const headers = { Host: own(), "X-Quarn-Token": host.token };
    const res = await request("/__quarn/invoke", headers, body);
    assert.equal(res.status, 200);
    assert.deepEqual(JSON.parse(res.text), {
      err: "invalid args `x` for command `list_dir`: nesting deeper than 64 levels",
    });
    assert.deepEqual(await request("/__quarn/invoke", headers, envelope), { status: 200, text: '{"ok":0}' });
  });

  const refused = [
    ["no token", () => ({ Host: own() })],
    ["a wrong token", () => ({ Host: own(), "X-Quarn-Token": "0".repeat(32) })],
    ["a foreign Origin", () => ({ Host: own(), Origin: "http://evil.example", "X-Quarn-Token": host.token })],
    ["a foreign Host", () => ({ Host: `evil.example:${host.port}`, "X-Quarn-Token": host.token })],
    ["localhost as Host", () => ({ Host: `localhost:${host.port}`, "X-Quarn-Token": host.token })],
  ];
  for (const [label, headers] of refused) {
    test(`refuses a command request with ${label}`, async () => {
      const res = await request("/__quarn/invoke", headers(), envelope);
      assert.equal(res.status, 403);
    });
    test(`refuses the page with ${label}`, async () => {
      const res = await request("/index.html", headers());
      assert.equal(res.status, 403);
      assert.doesNotMatch(res.text, /__quarn/);
    });
  }

  test("a browser page without the token gets nothing", async () => {
    const other = await browser.newPage();
    try {
      const response = await other.goto(`http://${own()}/`);
      assert.equal(response.status(), 403);
    } finally {
      await other.close();
    }
  });
});
