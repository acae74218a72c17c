import { describe, expect, it } from "vitest";
import { posixPaths, windowsPaths } from "../../page/src/paths";

describe("join", () => {
  it.each([
    [windowsPaths, "C:\\Users", "ana", "C:\\Users\\ana"],
    [windowsPaths, "C:\\", "Windows", "C:\\Windows"],
    [windowsPaths, "C:/Users/", "ana", "C:/Users/ana"],
    [windowsPaths, "/srv/www", "x", "/srv/www/x"],
    [windowsPaths, "C:\\a/b", "x", "C:\\a/b\\x"],
    [posixPaths, "/home", "ana", "/home/ana"],
    [posixPaths, "/", "etc", "/etc"],
    [posixPaths, "/home/a\\b", "c", "/home/a\\b/c"],
  ])("%# join(%s, %s) = %s", (ops, folder, name, out) => {
    expect(ops.join(folder, name)).toBe(out);
  });
});

describe("base name", () => {
  it.each([
    [windowsPaths, "C:\\Users\\ana", "ana"],
    [windowsPaths, "C:\\Users\\ana\\", "ana"],
    [windowsPaths, "C:\\", "C:"],
    [windowsPaths, "/", "/"],
    [windowsPaths, "C:/x/y.txt", "y.txt"],
    [windowsPaths, "", ""],
    [posixPaths, "/home/ana/", "ana"],
    [posixPaths, "/", "/"],
    [posixPaths, "//", "//"],
    [posixPaths, "/home/a\\b", "a\\b"],
    [posixPaths, "name", "name"],
  ])("%# baseName(%s) = %s", (ops, path, out) => {
    expect(ops.baseName(path)).toBe(out);
  });
});

describe("parent", () => {
  it.each([
    [windowsPaths, "C:\\Users\\ana", "C:\\Users"],
    [windowsPaths, "C:\\Users", "C:\\"],
    [windowsPaths, "C:\\Users\\", "C:\\"],
    [windowsPaths, "C:\\", null],
    [windowsPaths, "C:", null],
    [windowsPaths, "", null],
    [windowsPaths, "/", null],
    [windowsPaths, "/home", "/"],
    [windowsPaths, "relative", null],
    [windowsPaths, "C:/a/b", "C:/a"],
    [posixPaths, "/home/ana", "/home"],
    [posixPaths, "/home", "/"],
    [posixPaths, "/home/", "/"],
    [posixPaths, "/", null],
    [posixPaths, "", null],
    [posixPaths, "C:", null],
    [posixPaths, "C:/x", "C:"],
    [posixPaths, "/a\\b/c\\d", "/a\\b"],
  ])("%# parent(%s) = %s", (ops, path, out) => {
    expect(ops.parent(path)).toBe(out);
  });
});

describe("separator", () => {
  it.each([
    [windowsPaths, "C:\\Users", "\\"],
    [windowsPaths, "/srv/x", "/"],
    [windowsPaths, "C:\\a/b", "\\"],
    [windowsPaths, "C:", "\\"],
    [posixPaths, "/a\\b", "/"],
  ])("%# separator(%s) = %s", (ops, path, out) => {
    expect(ops.separator(path)).toBe(out);
  });
});
