import { describe, expect, it } from "vitest";
import { crumbs, identityKey, locationLabel } from "../../page/src/location";
import { posixPaths, windowsPaths } from "../../page/src/paths";
import type { Location } from "../../page/src/types";

describe("identity keys and labels", () => {
  it.each<[Location, string, string, string]>([
    [{ kind: "local", path: "" }, "", "Home", "Home"],
    [{ kind: "local", path: "C:\\Users\\ana" }, "C:\\Users\\ana", "ana", "C:\\Users\\ana"],
    [{ kind: "local", path: "C:\\" }, "C:\\", "C:", "C:\\"],
    [{ kind: "local", path: "/" }, "/", "/", "/"],
    [{ kind: "local", path: "/home/ana/src" }, "/home/ana/src", "src", "src"],
    [{ kind: "ssh", host: "dev", path: "/srv/app" }, "ssh://dev/srv/app", "dev:app", "dev:app"],
    [{ kind: "ssh", host: "dev", path: "" }, "ssh://dev", "dev:", "dev:"],
    [{ kind: "ssh", host: "dev", path: "/" }, "ssh://dev/", "dev:/", "dev:/"],
    [{ kind: "ssh", host: "dev", path: "~" }, "ssh://dev~", "dev:~", "dev:~"],
    [{ kind: "workspace", name: "Work" }, "ws:Work", "Work", "Work"],
  ])("%# %j", (loc, key, windowsLabel, linuxLabel) => {
    expect(identityKey(loc)).toBe(key);
    expect(locationLabel(loc, windowsPaths)).toBe(windowsLabel);
    expect(locationLabel(loc, posixPaths)).toBe(linuxLabel);
  });
});

describe("breadcrumbs", () => {
  const flat = (loc: Location, windows: boolean) =>
    crumbs(loc, windows ? windowsPaths : posixPaths, windows).map((c) => [c.label, c.to && identityKey(c.to), c.to?.kind]);

  it.each<[string, Location, boolean, unknown[]]>([
    ["a Windows path", { kind: "local", path: "C:\\Users\\ana" }, true,
      [["C:", "C:\\", "local"], ["Users", "C:\\Users", "local"], ["ana", "C:\\Users\\ana", "local"]]],
    ["a Windows drive root", { kind: "local", path: "D:\\" }, true, [["D:", "D:\\", "local"]]],
    ["a Linux path", { kind: "local", path: "/home/ana" }, false,
      [["/", "/", "local"], ["home", "/home", "local"], ["ana", "/home/ana", "local"]]],
    ["the Linux root", { kind: "local", path: "/" }, false, [["/", "/", "local"]]],
    ["a Linux name with a backslash", { kind: "local", path: "/a\\b" }, false, [["/", "/", "local"], ["a\\b", "/a\\b", "local"]]],
    ["an SSH path", { kind: "ssh", host: "dev", path: "/srv/app" }, false,
      [["⇄ dev", "ssh://dev/", "ssh"], ["srv", "ssh://dev/srv", "ssh"], ["app", "ssh://dev/srv/app", "ssh"]]],
    ["a workspace", { kind: "workspace", name: "Work" }, true, [["Workspaces", null, undefined], ["Work", null, undefined]]],
  ])("%s", (_, loc, windows, out) => {
    expect(flat(loc, windows)).toEqual(out);
  });
});
