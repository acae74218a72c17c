import { afterEach, describe, expect, it } from "vitest";
import * as commands from "../../page/src/commands";
import { COMMANDS, SERVICE_OPERATIONS } from "../../page/src/commands";
import { shownNotice } from "../../page/src/notice";

// Every module of the page and every source of the core's command layer, as text.
const PAGE: Record<string, string> = Object.fromEntries(
  Object.entries(import.meta.glob<string>("../../page/src/**/*.ts", { query: "?raw", import: "default", eager: true })).map(
    ([file, text]) => [file.replace("../../page/src/", ""), text],
  ),
);
const CORE = Object.values(
  import.meta.glob<string>("../../core/commands/**/*.{cc,h}", { query: "?raw", import: "default", eager: true }),
).join("\n");

const g = globalThis as { window?: unknown };

/** A host that records each call and answers with `reply(name, args)`. */
function host(reply: (name: string, args: object) => unknown): unknown[][] {
  const seen: unknown[][] = [];
  g.window = {
    __quarn: {
      invoke: async (name: string, args: object) => {
        seen.push([name, args]);
        return reply(name, args);
      },
      platform: "linux",
    },
  };
  return seen;
}

afterEach(() => {
  delete g.window;
});

describe("the command client's names", () => {
  it("are the eighteen commands of the core's table, in its order", () => {
    const table = [...CORE.matchAll(/Command\{"([a-z_]+)"/g)].map((m) => m[1]);
    expect(COMMANDS).toHaveLength(18);
    expect(COMMANDS).toEqual(table);
  });

  // Single words such as "search" are also icon and input names: the
  // bridge's invoke, imported by the client alone, covers those.
  it.each([...COMMANDS, ...SERVICE_OPERATIONS].filter((name) => /[_:]/.test(name)))(
    "%s is written in commands.ts and in no other page module",
    (name) => {
      const writers = Object.keys(PAGE).filter((file) => PAGE[file].includes(`"${name}"`));
      expect(writers).toEqual(["commands.ts"]);
    },
  );

  it("reach the host only through the client, and the client only through the bridge", () => {
    const importsInvoke = /import\s*\{[^}]*\binvoke\b[^}]*\}\s*from\s*"[./]*\/bridge"/;
    expect(Object.keys(PAGE).filter((file) => importsInvoke.test(PAGE[file]))).toEqual(["commands.ts"]);
    expect(Object.keys(PAGE).filter((file) => PAGE[file].includes("__quarn"))).toEqual(["bridge.ts"]);
  });
});

describe("the command client", () => {
  it.each<[string, () => Promise<unknown>, string, object]>([
    ["listDir", () => commands.listDir("/a", true), "list_dir", { path: "/a", detect: true }],
    ["transfer", () => commands.transfer(["/a"], "/b", true), "transfer", { paths: ["/a"], dest: "/b", mv: true }],
    ["renamePath", () => commands.renamePath("/a/x", "y"), "rename_path", { path: "/a/x", newName: "y" }],
    ["makeDir", () => commands.makeDir("/a", "n"), "make_dir", { parent: "/a", name: "n" }],
    ["sshOpen", () => commands.sshOpen("terminal", "pi@box", "/srv"), "ssh_open", { target: "terminal", host: "pi@box", path: "/srv" }],
    ["search", () => commands.search("/a", "x", 60), "search", { root: "/a", query: "x", limit: 60 }],
    ["places", () => commands.places(), "places", {}],
    ["checkForUpdate", () => commands.checkForUpdate(), "updater:check", {}],
    ["downloadAndInstall", () => commands.downloadAndInstall(7), "updater:download_and_install", { rid: 7 }],
    ["restart", () => commands.restart(), "process:restart", {}],
  ])("%s sends its name and arguments and resolves with the reply", async (_, send, name, args) => {
    const seen = host(() => "reply");
    await expect(send()).resolves.toBe("reply");
    expect(seen).toEqual([[name, args]]);
  });

  it("turns a command's failure into a red notice with the core's sentence", async () => {
    host(() => Promise.reject(new Error("Can't open /a: denied")));
    await expect(commands.listDir("/a", true)).resolves.toBeUndefined();
    expect(shownNotice()).toMatchObject({ text: "Can't open /a: denied", error: true, visible: true });
  });

  it("passes over a silent command's failure without a notice", async () => {
    host(() => Promise.reject("No such file"));
    await expect(commands.previewText("/a/x", "notice")).resolves.toBeUndefined();
    expect(shownNotice().text).toBe("No such file");
    host(() => Promise.reject("Not a README"));
    await expect(commands.previewText("/a/README", "silent")).resolves.toBeUndefined();
    expect(shownNotice().text).toBe("No such file");
  });

  it("rejects a service operation with the host's refusal, without a notice", async () => {
    host(() => Promise.reject("The updater is not available in this build."));
    await expect(commands.checkForUpdate()).rejects.toBe("The updater is not available in this build.");
    expect(shownNotice().text).not.toBe("The updater is not available in this build.");
  });
});
