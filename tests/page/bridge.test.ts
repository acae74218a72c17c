import { afterEach, describe, expect, it } from "vitest";
import { errorText, invoke, version } from "../../page/src/bridge";
import cmake from "../../CMakeLists.txt?raw";

describe("errorText", () => {
  it.each([
    ["Command list_dirs not found", "Command list_dirs not found"],
    [new Error("boom"), "boom"],
    [{ message: "from object" }, "from object"],
    [42, "42"],
    [null, "null"],
  ])("%o gives %s", (failure, text) => {
    expect(errorText(failure)).toBe(text);
  });
});

describe("invoke", () => {
  const g = globalThis as { window?: unknown };
  afterEach(() => {
    delete g.window;
  });

  it("resolves with the host's value", async () => {
    g.window = { __quarn: { invoke: async (name: string, args: object) => ({ name, args }), platform: "linux" } };
    await expect(invoke("places", { a: 1 })).resolves.toEqual({ name: "places", args: { a: 1 } });
  });

  it("rejects with the plain error text whatever the host rejected with", async () => {
    g.window = { __quarn: { invoke: async () => Promise.reject(new Error("Can't open /x: denied")), platform: "linux" } };
    await expect(invoke("list_dir", {})).rejects.toBe("Can't open /x: denied");
  });

  it("rejects with a clear text when no bridge is installed", async () => {
    await expect(invoke("places")).rejects.toMatch(/no command bridge/);
  });
});

describe("version", () => {
  it("is the project's version, written once in CMakeLists.txt", () => {
    expect(version).toMatch(/^\d+\.\d+\.\d+$/);
    expect(cmake).toContain(`project(Quarn VERSION ${version} `);
  });
});
