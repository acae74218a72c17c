// The command bridge in the real web view, with quarn-probe's test-only
// commands: worker replies come back through the main loop, each request
// gets its own answer exactly once, and a 16 MB reply arrives whole, by
// either transport.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { startQuarn, waitFor } from "./harness.mjs";

describe("the bridge of the real program", { timeout: 180_000 }, () => {
  let quarn;
  before(async () => {
    quarn = await startQuarn({ name: "quarn-probe" });
  });
  after(() => quarn?.stop());

  test("worker commands answer after the handler returned", async () => {
    const cases = [
      { name: "probe_sleep", args: { ms: 30 }, expected: { ok: 30 } },
      { name: "probe_sleep", args: {}, expected: { err: "command probe_sleep missing required key ms" } },
      { name: "probe_panic", args: {}, expected: /^task \d+ panicked with message probe failure$/ },
    ];
    for (const { name, args, expected } of cases) {
      const outcome = await quarn.session.invoke(name, args);
      if (expected instanceof RegExp) assert.match(outcome.err, expected);
      else assert.deepEqual(outcome, expected);
    }
  });

  test("concurrent calls each get their own answer, in any order", async () => {
    // Longer sleeps first, so the answers come back in the opposite order.
    const answers = await quarn.session.execute(`
      const waits = Array.from({ length: 24 }, (_, i) => (24 - i) * 10);
      const order = [];
      const calls = waits.map((ms) => window.__quarn.invoke("probe_sleep", { ms }).then((v) => (order.push(v), v)));
      calls.push(window.__quarn.invoke("list_dirs", {}).catch((e) => e));
      return Promise.all(calls).then((values) => ({ values, order }));`);
    const waits = Array.from({ length: 24 }, (_, i) => (24 - i) * 10);
    assert.deepEqual(answers.values, [...waits, "Command list_dirs not found"]);
    assert.notDeepEqual(answers.order, waits, "the answers did not overtake each other");
  });

  test("a 16 MB reply arrives whole and in order", async () => {
    const summary = await quarn.session.execute(`
      return window.__quarn.invoke("probe_records", { count: 100000 }).then((records) => ({
        count: records.length,
        first: records[0],
        last: records[records.length - 1].name,
        keys: Object.keys(records[0]).join(","),
      }));`);
    assert.equal(summary.count, 100000);
    assert.equal(summary.last, "file-99999.txt");
    assert.equal(summary.keys, "name,path,is_dir,size,modified,created,ext,hidden,project");
    assert.equal(summary.first.path, "/home/user/projects/wide/file-0.txt");
  });

  test("replies on both sides of the inline limit arrive whole, the big ones fetched once", async () => {
    // The raw message answer shows the transport: the envelope itself, or
    // where to fetch it. 64 KiB is about 350 of these records.
    const outcomes = await quarn.session.execute(`
      const handler = window.webkit.messageHandlers.quarn;
      const ask = (count) =>
        handler.postMessage(window.__quarnMessageKey + JSON.stringify({ cmd: "probe_records", args: { count } }));
      return (async () => {
        const out = [];
        for (const count of [1, 300, 400, 5000]) {
          const raw = JSON.parse(await ask(count));
          const records = await window.__quarn.invoke("probe_records", { count });
          let again = null;
          if (raw.fetch) {
            const first = await (await fetch(raw.fetch)).json();
            if (first.ok.length !== count) throw new Error("short shelved reply");
            again = (await fetch(raw.fetch)).status;
          }
          out.push({ count, shelved: !!raw.fetch, length: records.length,
                     last: records[records.length - 1].name, again });
        }
        return out;
      })();`);
    assert.deepEqual(outcomes, [
      { count: 1, shelved: false, length: 1, last: "file-0.txt", again: null },
      { count: 300, shelved: false, length: 300, last: "file-299.txt", again: null },
      { count: 400, shelved: true, length: 400, last: "file-399.txt", again: 404 },
      { count: 5000, shelved: true, length: 5000, last: "file-4999.txt", again: 404 },
    ]);
  });

  test("the POST transport answers too, and a message that is not a string is refused", async () => {
    const answers = await quarn.session.execute(`
      const post = (body) =>
        fetch("/__quarn/invoke", { method: "POST", body }).then((r) => r.json());
      return (async () => ({
        worker: await post(JSON.stringify({ cmd: "probe_sleep", args: { ms: 5 } })),
        unknown: await post(JSON.stringify({ cmd: "List_dir", args: {} })),
        malformed: await post("{"),
        object: JSON.parse(await window.webkit.messageHandlers.quarn.postMessage({ cmd: "probe_sleep" })),
      }))();`);
    assert.deepEqual(answers, {
      worker: { ok: 5 },
      unknown: { err: "Command List_dir not found" },
      malformed: { err: "The page sent a malformed command request." },
      object: { err: "The page sent a malformed command request." },
    });
  });

  test("the host's services are reached through the same bridge; others are refused", async () => {
    const calls = async () => (await quarn.session.invoke("probe_service_calls")).ok;
    // The page's own check at start has been answered (its button shows the
    // probe's offer), so the calls counted below are this test's alone.
    await waitFor("the page's update check at start", () =>
      quarn.session.execute("return !!document.getElementById('doUpdate');"),
    );
    const before = (await calls()).length;
    const answers = {
      check: await quarn.session.invoke("updater:check"),
      install: await quarn.session.invoke("updater:download_and_install", { rid: 3 }),
      restart: await quarn.session.invoke("process:restart"),
      exit: await quarn.session.invoke("process:exit"),
    };
    assert.equal(answers.check.ok?.version, "99.0.0", JSON.stringify(answers.check));
    assert.deepEqual([answers.install, answers.restart, answers.exit], [
      { ok: null },
      { ok: null },
      { err: "Command process:exit not allowed by ACL" },
    ]);
    assert.deepEqual((await calls()).slice(before), [
      { operation: "updater:check", rid: null, ui_thread: false },
      { operation: "updater:download_and_install", rid: 3, ui_thread: false },
      { operation: "process:restart", rid: null, ui_thread: true },
    ]);
  });

  test("a reply for a page that was reloaded meanwhile does no harm", async () => {
    await quarn.session.execute(
      `window.__quarnOldPage = true; window.__quarn.invoke("probe_sleep", { ms: 400 }); location.reload();`,
    );
    // Talk to the new page only: the old one may still answer for a moment.
    await waitFor("the reloaded page", async () => {
      try {
        return await quarn.session.execute(
          "return !window.__quarnOldPage && document.readyState === 'complete' && !!window.__quarn;",
        );
      } catch {
        return false;
      }
    });
    // Ends after the orphaned call, so its reply has been delivered by then.
    assert.deepEqual(await quarn.session.invoke("probe_sleep", { ms: 600 }), { ok: 600 });
    assert.ok(await quarn.session.programPid(), "the program is still running");
  });
});
