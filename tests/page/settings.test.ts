import { describe, expect, it } from "vitest";
import { defaultSettings, readSetting, readSettings, writeSetting } from "../../page/src/settings";
import type { KeyValueStore, SettingKey } from "../../page/src/settings";

function store(items: Record<string, string> = {}): KeyValueStore & { items: Record<string, string> } {
  return {
    items,
    getItem: (k) => (k in items ? items[k] : null),
    setItem: (k, v) => {
      items[k] = v;
    },
  };
}

const broken: KeyValueStore = {
  getItem: () => {
    throw new Error("SecurityError");
  },
  setItem: () => {
    throw new Error("QuotaExceededError");
  },
};

describe("reading a setting", () => {
  it.each<[SettingKey, string | undefined, unknown]>([
    ["sorts", undefined, [{ key: "name", dir: 1 }]],
    ["sorts", "", [{ key: "name", dir: 1 }]],
    ["sorts", "[{", [{ key: "name", dir: 1 }]],
    ["sorts", "[]", [{ key: "name", dir: 1 }]],
    ["sorts", '[{"key":"colour","dir":1}]', [{ key: "name", dir: 1 }]],
    ["sorts", '[{"key":"size","dir":2}]', [{ key: "name", dir: 1 }]],
    ["sorts", '[{"key":"size","dir":-1},{"key":"size","dir":1}]', [{ key: "name", dir: 1 }]],
    ["sorts", '[{"key":"modified","dir":-1},{"key":"name","dir":1}]', [{ key: "modified", dir: -1 }, { key: "name", dir: 1 }]],
    ["hidden", undefined, false],
    ["hidden", "true", true],
    ["hidden", '"yes"', false],
    ["foldersFirst", undefined, true],
    ["foldersFirst", "false", false],
    ["groupDate", "null", false],
    ["pinned", '["/a","/b"]', ["/a", "/b"]],
    ["pinned", '["/a",3]', []],
    ["pinned", '{"0":"/a"}', []],
    ["lastLoc", undefined, { kind: "local", path: "" }],
    ["lastLoc", '{"kind":"ssh","host":"dev","path":"/srv"}', { kind: "ssh", host: "dev", path: "/srv" }],
    ["lastLoc", '{"kind":"workspace","name":"W"}', { kind: "workspace", name: "W" }],
    ["lastLoc", '{"kind":"local"}', { kind: "local", path: "" }],
    ["lastLoc", '{"kind":"moon","path":"/"}', { kind: "local", path: "" }],
    ["sshExtra", '["dev","ana@box"]', ["dev", "ana@box"]],
  ])("%# %s from %j", (key, text, out) => {
    const items: Record<string, string> = {};
    if (text !== undefined) items["quarn." + key] = text;
    expect(readSetting(store(items), key)).toEqual(out);
  });

  it("keeps the workspace order as stored", () => {
    const s = store({ "quarn.workspaces": '{"Zeta":["/z"],"Alpha":[],"Mid":["/m1","/m2"]}' });
    expect([...readSetting(s, "workspaces")]).toEqual([["Zeta", ["/z"]], ["Alpha", []], ["Mid", ["/m1", "/m2"]]]);
  });

  it("refuses frecency records without a positive visit count", () => {
    const s = store({ "quarn.frecency": '{"/a":{"n":0,"t":5}}' });
    expect(readSetting(s, "frecency").size).toBe(0);
    const good = store({ "quarn.frecency": '{"/a":{"n":2,"t":5.5}}' });
    expect([...readSetting(good, "frecency")]).toEqual([["/a", { n: 2, t: 5.5 }]]);
  });

  it("gives every default when the storage cannot be read", () => {
    expect(readSettings(broken)).toEqual(defaultSettings());
    expect(readSettings(null)).toEqual(defaultSettings());
  });
});

describe("writing a setting", () => {
  it("writes JSON under the prefix and reads back the same value", () => {
    const s = store();
    const ws = new Map([["B", ["/b"]], ["A", ["/a"]]]);
    writeSetting(s, "workspaces", ws);
    writeSetting(s, "sorts", [{ key: "size", dir: -1 }]);
    expect(s.items).toEqual({ "quarn.workspaces": '{"B":["/b"],"A":["/a"]}', "quarn.sorts": '[{"key":"size","dir":-1}]' });
    expect(readSetting(s, "workspaces")).toEqual(ws);
  });

  it("ignores a storage that refuses writes", () => {
    expect(() => writeSetting(broken, "hidden", true)).not.toThrow();
  });
});
