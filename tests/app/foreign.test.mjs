// Foreign documents never reach the bridge: the real program's web view
// refuses to navigate to a file:// or a loopback http:// page and to frame
// one, and the documents it refuses never get to run a command. Each
// foreign page tries make_dir by every way the bridge offers; the folder it
// would make shows whether any of them got through.
import assert from "node:assert/strict";
import { mkdtemp, readdir, rm, writeFile } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";

import { startQuarn } from "./harness.mjs";

// What a hostile document does the moment it runs: every transport, and a
// mark that it ran at all.
const attack = (parent, name) => `<!doctype html><title>foreign</title><script>
  const args = { parent: ${JSON.stringify(parent)}, name: ${JSON.stringify(name)} };
  const request = JSON.stringify({ cmd: "make_dir", args });
  document.title = "foreign page ran";
  try { window.__quarn.invoke("make_dir", args); } catch (e) {}
  try { window.webkit.messageHandlers.quarn.postMessage(request); } catch (e) {}
  try { fetch("quarn://app/__quarn/invoke", { method: "POST", body: request }); } catch (e) {}
</script>`;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe("foreign pages in the real program", { timeout: 180_000 }, () => {
  let quarn;
  let server;
  let served = [];
  let origin;
  let folder;
  before(async () => {
    folder = await mkdtemp(path.join(os.tmpdir(), "quarn-foreign-"));
    server = http.createServer((req, res) => {
      served.push(req.url);
      res.setHeader("Content-Type", "text/html");
      res.end(attack(folder, `from-http${req.url.replace(/\W/g, "-")}`));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
    quarn = await startQuarn();
  });
  after(async () => {
    await quarn?.stop();
    server?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  // After each attempt the view still shows its own page, the bridge there
  // still answers, and nothing foreign ran.
  async function assertStillOwnPage() {
    await pause(1500);
    assert.equal(await quarn.session.execute("return location.href;"), "quarn://app/index.html");
    assert.match(await quarn.session.title(), / — Quarn$/);
    assert.ok((await quarn.session.invoke("places")).ok, "the bridge stopped answering its own page");
    assert.deepEqual(await readdir(folder), [], "a foreign document ran a command");
  }

  test("a loopback http page is not shown", async () => {
    await quarn.session.execute("location.href = arguments[0];", `${origin}/page`);
    await assertStillOwnPage();
    assert.deepEqual(served, [], "the view even asked for the page");
  });

  test("a file:// page is not shown", async () => {
    const page = path.join(os.tmpdir(), `quarn-foreign-${process.pid}.html`);
    await writeFile(page, attack(folder, "from-file"));
    try {
      await quarn.session.execute("location.href = arguments[0];", pathToFileURL(page).href);
      await assertStillOwnPage();
    } finally {
      await rm(page, { force: true });
    }
  });

  test("no new window opens on a foreign page", async () => {
    await quarn.session.execute("window.open(arguments[0]);", `${origin}/window`);
    await assertStillOwnPage();
    assert.deepEqual(served, []);
  });

  test("a message without the bridge's key is refused, as one from any other frame would be", async () => {
    const answer = await quarn.session.execute(
      "return window.webkit.messageHandlers.quarn.postMessage(arguments[0]).then(JSON.parse);",
      JSON.stringify({ cmd: "make_dir", args: { parent: folder, name: "unkeyed" } }),
    );
    assert.deepEqual(answer, { err: "Commands are taken only from Quarn's own page." });
    assert.deepEqual(await readdir(folder), []);
  });

  test("a local SVG holding script, opened as a document or framed, runs nothing", async () => {
    const svg = path.join(os.tmpdir(), `quarn-foreign-${process.pid}.svg`);
    const script = /<script>([\s\S]*)<\/script>/.exec(attack(folder, "from-svg"))[1];
    await writeFile(
      svg,
      `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40"/>` +
        `<script><![CDATA[${script}]]></script></svg>`,
    );
    try {
      const url = await quarn.session.execute("return window.__quarn.fileUrl(arguments[0]);", svg);
      // Served with a policy that forbids script, the type taken as given.
      const headers = await quarn.session.execute(
        `return fetch(arguments[0]).then((r) => [r.status, r.headers.get("content-security-policy"),
           r.headers.get("x-content-type-options")]);`,
        url,
      );
      assert.equal(headers[0], 200);
      assert.match(headers[1], /(^|;)\s*sandbox\b/);
      assert.match(headers[1], /script-src 'none'/);
      assert.equal(headers[2], "nosniff");
      // As a picture, the page still shows it.
      assert.equal(
        await quarn.session.execute(
          "const img = new Image(); img.src = arguments[0]; return img.decode().then(() => img.naturalWidth);",
          url,
        ),
        40,
      );
      await quarn.session.execute(
        `const frame = document.createElement("iframe");
         frame.src = arguments[0];
         frame.className = "foreign-frame";
         document.body.append(frame);`,
        url,
      );
      await assertStillOwnPage();
      await quarn.session.execute('for (const f of document.querySelectorAll(".foreign-frame")) f.remove();');
      await quarn.session.execute("location.href = arguments[0];", url);
      await assertStillOwnPage();
    } finally {
      await rm(svg, { force: true });
    }
  });

  test("frames of another origin never load, so never reach the bridge", async () => {
    await quarn.session.execute(
      `for (const src of arguments) {
         const frame = document.createElement("iframe");
         if (src.startsWith("<")) frame.srcdoc = src; else frame.src = src;
         frame.sandbox = "allow-scripts";
         frame.className = "foreign-frame";
         document.body.append(frame);
       }`,
      `${origin}/frame`,
      `data:text/html,${encodeURIComponent(attack(folder, "from-data"))}`,
      attack(folder, "from-srcdoc"),
    );
    await assertStillOwnPage();
    assert.deepEqual(served, []);
    await quarn.session.execute('for (const f of document.querySelectorAll(".foreign-frame")) f.remove();');
  });
});
