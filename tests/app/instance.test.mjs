// One Quarn per session bus: later starts hand their folders to the running
// window and end, other programs reach it through org.freedesktop.FileManager1,
// and a name another program owns is never taken from it. The first Quarn
// runs under WebDriver on a private session bus; the later starts, gdbus and
// the name holder are plain processes on that bus.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";

import {
  buildDir,
  findWindows,
  makeHome,
  program,
  run,
  startDisplay,
  startDriver,
  startSessionBus,
  waitFor,
} from "./harness.mjs";

const FILE_MANAGER = "org.freedesktop.FileManager1";

/** Runs `program` to its end with `args`; its exit code and standard error. */
function finish(command, args, env, cwd = undefined) {
  const child = spawn(command, args, { env, cwd, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  // Only so a hung start cannot hang the suite; the assertions name no time.
  const kill = setTimeout(() => child.kill("SIGKILL"), 50_000);
  return once(child, "exit").then(([code, signal]) => {
    clearTimeout(kill);
    return { code, signal, stderr };
  });
}

/** A later start of quarn with `args`. */
const quarnStart = (env, args, cwd) => finish(program("quarn"), args, env, cwd);

function fileManagerCall(env, method, uris) {
  const list = `[${uris.map((u) => `'${u.replace(/'/g, "\\'")}'`).join(", ")}]`;
  return run(
    "gdbus",
    ["call", "--session", "--dest", FILE_MANAGER, "--object-path", "/org/freedesktop/FileManager1",
      "--method", `${FILE_MANAGER}.${method}`, list, ""],
    env,
  );
}

async function nameOwner(env, name) {
  const out = await run(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
      "--method", "org.freedesktop.DBus.GetNameOwner", name],
    env,
  ).catch(() => "");
  return out.match(/'([^']+)'/)?.[1] ?? null;
}

/** What the page shows: its title, the tab labels, the active one, the selected names, the preview's title. */
function pageFacts(session) {
  return session.execute(`return {
    title: document.title,
    tabs: [...document.querySelectorAll("#tabs .tab")].map((t) => t.title),
    active: document.querySelector("#tabs .tab.on")?.title,
    selected: [...document.querySelectorAll("#rows .row.sel .nm .t")].map((n) => n.textContent),
    preview: document.querySelector("#preview .pvtitle")?.textContent,
  };`);
}

const waitForFacts = (session, what, check) =>
  waitFor(what, async () => {
    const facts = await pageFacts(session);
    return check(facts) ? facts : undefined;
  });

describe("a running Quarn on the session bus", { timeout: 300_000 }, () => {
  let x;
  let bus;
  let profile;
  let driver;
  let session;
  let env;
  const dirs = {};

  before(async () => {
    x = await startDisplay();
    bus = await startSessionBus();
    profile = await makeHome({ display: x.display, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    env = profile.env;
    const names = {
      spaces: "two words",
      quotes: `it's "quoted"`,
      newline: "new\nline",
      percent: "100% #1",
      items: "items",
      shown: "shown",
    };
    for (const [key, name] of Object.entries(names)) {
      dirs[key] = path.join(profile.home, name);
      await mkdir(dirs[key]);
    }
    for (const name of ["a.txt", "b.txt", "c.txt"]) await writeFile(path.join(dirs.items, name), `${name}\n`);
    await mkdir(path.join(dirs.items, "inner"));
    driver = await startDriver(env);
    session = await driver.launch(program("quarn"));
    await waitFor("the page's start-up", () => session.execute("return document.documentElement.dataset.started === '1'"));
  });
  after(async () => {
    await session?.end();
    await driver?.stop();
    await bus?.stop();
    await x?.stop();
    await profile?.remove();
  });

  test("a second start hands its folder over as a new tab and exits with status 0", async () => {
    const before = await pageFacts(session);
    const { code, signal, stderr } = await quarnStart(env, [dirs.spaces]);
    assert.deepEqual({ code, signal }, { code: 0, signal: null }, stderr);
    const facts = await waitForFacts(session, "the new tab", (f) => f.active === "two words");
    assert.equal(facts.tabs.length, before.tabs.length + 1);
    assert.equal(facts.title, "two words — Quarn");
    // Still the one window, titled after the folder it shows now.
    const windows = await findWindows(env);
    assert.equal(windows.length, 1);
    await waitFor("the window's title", async () =>
      (await run("xdotool", ["getwindowname", windows[0]], env)).trim() === "two words — Quarn",
    );
  });

  // Names that break shell quoting, URI encoding or a line-based protocol.
  for (const key of ["quotes", "newline", "percent"]) {
    test(`a folder whose name has ${key} arrives by path and by file:// URI`, async () => {
      const name = path.basename(dirs[key]);
      for (const arg of [dirs[key], pathToFileURL(dirs[key]).href]) {
        const count = (await pageFacts(session)).tabs.length;
        const { code, stderr } = await quarnStart(env, [arg]);
        assert.equal(code, 0, stderr);
        const facts = await waitForFacts(session, `a tab for ${arg}`, (f) => f.tabs.length === count + 1);
        assert.equal(facts.active, name, arg);
      }
    });
  }

  test("a file:// URI is percent-decoded, and a relative path is taken from the caller's folder", async () => {
    const uri = `file://${dirs.spaces.split("/").map(encodeURIComponent).join("/")}`;
    assert.match(uri, /two%20words$/);
    let count = (await pageFacts(session)).tabs.length;
    assert.equal((await quarnStart(env, [uri])).code, 0);
    let facts = await waitForFacts(session, "the decoded folder", (f) => f.tabs.length === count + 1);
    assert.equal(facts.active, "two words");

    count = facts.tabs.length;
    assert.equal((await quarnStart(env, ["items"], profile.home)).code, 0);
    facts = await waitForFacts(session, "the relative folder", (f) => f.tabs.length === count + 1);
    assert.equal(facts.active, "items");
  });

  test("a file opens its folder with the file selected; files of one folder share a tab", async () => {
    const count = (await pageFacts(session)).tabs.length;
    const { code } = await quarnStart(env, [path.join(dirs.items, "b.txt"), path.join(dirs.items, "c.txt")]);
    assert.equal(code, 0);
    const facts = await waitForFacts(session, "the selected files", (f) => f.selected.length === 2);
    assert.equal(facts.tabs.length, count + 1);
    assert.equal(facts.active, "items");
    assert.deepEqual(facts.selected.sort(), ["b.txt", "c.txt"]);
  });

  test("what cannot be shown is named on the caller's standard error, status 1, and nothing opens", async () => {
    // A folder whose name is the bytes "bad-" 0xFF 0xFE, which are not UTF-8.
    await mkdir(Buffer.concat([Buffer.from(`${profile.home}/bad-`), Buffer.from([0xff, 0xfe])]));
    const count = (await pageFacts(session)).tabs.length;
    // Node passes arguments as UTF-8 text: the shell's printf writes the raw bytes.
    const rawBytes = ["sh", ["-c", 'exec "$0" "$(printf "$1")"', program("quarn"), `${profile.home}/bad-\\377\\376`]];
    const cases = [
      { start: [program("quarn"), [path.join(profile.home, "missing")]], says: /no such file or folder: .*missing/ },
      { start: [program("quarn"), ["sftp://example.invalid/folder"]], says: /only local files and folders can be shown/ },
      { start: rawBytes, says: /the name is not valid UTF-8 text: .*bad-/ },
      { start: [program("quarn"), [`${pathToFileURL(profile.home).href}/bad-%FF%FE`]], says: /not valid UTF-8/ },
    ];
    for (const { start, says } of cases) {
      const { code, signal, stderr } = await finish(start[0], start[1], env);
      assert.deepEqual({ code, signal }, { code: 1, signal: null }, start[1].join(" "));
      assert.match(stderr, says);
    }
    // The window still works and opened nothing for them.
    assert.ok((await session.invoke("places")).ok);
    assert.equal((await pageFacts(session)).tabs.length, count);
  });

  test("FileManager1: ShowFolders opens tabs, ShowItems selects, ShowItemProperties shows the item", async () => {
    let count = (await pageFacts(session)).tabs.length;
    await fileManagerCall(env, "ShowFolders", [pathToFileURL(dirs.shown).href]);
    let facts = await waitForFacts(session, "ShowFolders' tab", (f) => f.tabs.length === count + 1);
    assert.equal(facts.active, "shown");

    count = facts.tabs.length;
    // A folder among the items is shown selected in its parent, like a file.
    await fileManagerCall(env, "ShowItems", [
      pathToFileURL(path.join(dirs.items, "a.txt")).href,
      pathToFileURL(path.join(dirs.items, "inner")).href,
    ]);
    facts = await waitForFacts(session, "ShowItems' selection", (f) => f.tabs.length === count + 1 && f.selected.length === 2);
    assert.equal(facts.active, "items");
    assert.deepEqual(facts.selected.sort(), ["a.txt", "inner"]);

    count = facts.tabs.length;
    await fileManagerCall(env, "ShowItemProperties", [pathToFileURL(path.join(dirs.items, "c.txt")).href]);
    facts = await waitForFacts(session, "ShowItemProperties' item", (f) => f.tabs.length === count + 1 && f.selected.length === 1);
    assert.deepEqual(facts.selected, ["c.txt"]);
    // The preview pane shows the one selected item.
    assert.equal(facts.preview, "c.txt");
  });

  test("--new-window opens a window of its own showing the folder", async () => {
    const count = (await pageFacts(session)).tabs.length;
    const { code } = await quarnStart(env, ["--new-window", dirs.shown]);
    assert.equal(code, 0);
    await waitFor("a second window showing the folder", async () => {
      const ids = await findWindows(env);
      const titles = await Promise.all(ids.map(async (id) => (await run("xdotool", ["getwindowname", id], env)).trim()));
      return ids.length === 2 && titles.includes("shown — Quarn");
    });
    // The first window's tabs are untouched.
    assert.equal((await pageFacts(session)).tabs.length, count);
  });
});

describe("a FileManager1 name another program owns", { timeout: 240_000 }, () => {
  let x;
  let bus;
  let profile;
  let holder;
  let quarn;

  before(async () => {
    x = await startDisplay();
    bus = await startSessionBus();
    profile = await makeHome({ display: x.display, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  });
  after(async () => {
    holder?.kill("SIGKILL");
    quarn?.kill("SIGKILL");
    await bus?.stop();
    await x?.stop();
    await profile?.remove();
  });

  test("stays with its owner while Quarn runs, and comes to Quarn once the owner lets it go", async () => {
    holder = spawn(program("quarn-name-holder"), [FILE_MANAGER], { env: profile.env, stdio: ["pipe", "pipe", "inherit"] });
    const [line] = await once(holder.stdout, "data");
    assert.equal(String(line).trim(), "owned");
    const holderOwner = await nameOwner(profile.env, FILE_MANAGER);

    quarn = spawn(program("quarn"), [], { env: profile.env, stdio: "ignore" });
    // Quarn is up once its application name is on the bus and its window shows.
    await waitFor("Quarn on the bus", () => nameOwner(profile.env, "live.tolvane.quarn"));
    await findWindows(profile.env);
    assert.equal(await nameOwner(profile.env, FILE_MANAGER), holderOwner, "the owner kept its name");
    let lost = false;
    holder.stdout.on("data", (chunk) => (lost ||= String(chunk).includes("lost")));
    assert.equal(lost, false);

    // The owner leaves; Quarn, queued for the name, takes it.
    holder.stdin.end();
    await once(holder, "exit");
    const quarnOwner = await nameOwner(profile.env, "live.tolvane.quarn");
    await waitFor("Quarn to own the name", async () => (await nameOwner(profile.env, FILE_MANAGER)) === quarnOwner);
    quarn.kill("SIGTERM");
    const [code] = await once(quarn, "exit");
    assert.equal(code, 0);
  });
});

describe("the installed service file", { timeout: 240_000 }, () => {
  let x;
  let profile;
  let daemon;
  let quarnPid;

  after(async () => {
    if (quarnPid) {
      try {
        process.kill(quarnPid, "SIGTERM");
      } catch {
        // it ended with the display
      }
    }
    daemon?.kill("SIGTERM");
    await x?.stop();
    await profile?.remove();
  });

  test("lets a FileManager1 call start Quarn, which shows the folder", async () => {
    x = await startDisplay();
    profile = await makeHome({ display: x.display });
    const prefix = path.join(profile.home, "prefix");
    await run("cmake", ["--install", buildDir, "--prefix", prefix], process.env);
    // A session bus that starts services from the installed service folder only.
    const config = path.join(profile.home, "bus.conf");
    await writeFile(
      config,
      `<busconfig><type>session</type><listen>unix:dir=${profile.home}</listen><auth>EXTERNAL</auth>
       <servicedir>${prefix}/share/dbus-1/services</servicedir>
       <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
       </busconfig>`,
    );
    daemon = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--nopidfile", "--print-address=1"], {
      env: profile.env,
      stdio: ["ignore", "pipe", "ignore"],
    });
    const [address] = await once(daemon.stdout, "data");
    const env = { ...profile.env, DBUS_SESSION_BUS_ADDRESS: String(address).trim() };
    const shown = path.join(profile.home, "started by the bus");
    await mkdir(shown);

    await fileManagerCall(env, "ShowFolders", [pathToFileURL(shown).href]);
    const out = await run(
      "gdbus",
      ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
        "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", FILE_MANAGER],
      env,
    );
    quarnPid = Number(out.match(/uint32 (\d+)/)[1]);
    const cmdline = (await readFile(`/proc/${quarnPid}/cmdline`, "utf8")).split("\0");
    assert.deepEqual(cmdline.slice(0, 2), [path.join(prefix, "bin/quarn"), "--gapplication-service"]);
    await waitFor("the folder's window", async () => {
      const ids = await findWindows(env);
      const titles = await Promise.all(ids.map(async (id) => (await run("xdotool", ["getwindowname", id], env)).trim()));
      return titles.includes("started by the bus — Quarn");
    });
  });
});
