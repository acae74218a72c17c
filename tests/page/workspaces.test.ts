import { describe, expect, it } from "vitest";
import { posixPaths, windowsPaths } from "../../page/src/paths";
import { addWorkspace, deleteWorkspace, memberEntry, renameWorkspace, workspaceMembers } from "../../page/src/workspaces";

describe("workspace members", () => {
  const workspaces = new Map([
    ["Tools", ["/src/quarn", "/src/quarn-site/"]],
    ["Win", ["C:\\src\\app", "D:\\"]],
  ]);

  it("are the member paths in order, with their base names", () => {
    expect(workspaceMembers(workspaces, "Tools", posixPaths)).toEqual([
      { workspace: "Tools", path: "/src/quarn", name: "quarn" },
      { workspace: "Tools", path: "/src/quarn-site/", name: "quarn-site" },
    ]);
    expect(workspaceMembers(workspaces, "Win", windowsPaths).map((m) => m.name)).toEqual(["app", "D:"]);
  });

  it("are none for a workspace that does not exist", () => {
    expect(workspaceMembers(workspaces, "Gone", posixPaths)).toEqual([]);
  });

  it("show in the file list as folders of the kind Project", () => {
    expect(memberEntry({ workspace: "Tools", path: "/src/quarn", name: "quarn" })).toEqual({
      name: "quarn",
      path: "/src/quarn",
      is_dir: true,
      size: 0,
      modified: 0,
      created: 0,
      ext: "",
      hidden: false,
      project: "Project",
    });
  });
});

describe("changing workspaces", () => {
  const make = () => new Map([["A", ["/a"]], ["B", ["/b1", "/b2"]], ["C", []]]);

  it.each<[string, string, string, [string, string[]][]]>([
    ["to a new name: moves to the end with its members", "A", "Z", [["B", ["/b1", "/b2"]], ["C", []], ["Z", ["/a"]]]],
    ["onto an existing name: replaces it", "A", "B", [["C", []], ["B", ["/a"]]]],
    ["a workspace that is gone: an empty one at the end", "Gone", "D", [["A", ["/a"]], ["B", ["/b1", "/b2"]], ["C", []], ["D", []]]],
  ])("renaming %s", (_, old, name, after) => {
    const workspaces = make();
    renameWorkspace(workspaces, old, name);
    expect([...workspaces]).toEqual(after);
  });

  it("adding keeps an existing workspace and its members", () => {
    const workspaces = make();
    addWorkspace(workspaces, "B");
    addWorkspace(workspaces, "New");
    expect([...workspaces]).toEqual([["A", ["/a"]], ["B", ["/b1", "/b2"]], ["C", []], ["New", []]]);
  });

  it("deleting forgets the workspace alone, and a missing one changes nothing", () => {
    const workspaces = make();
    deleteWorkspace(workspaces, "B");
    deleteWorkspace(workspaces, "Gone");
    expect([...workspaces]).toEqual([["A", ["/a"]], ["C", []]]);
  });
});

describe("adding and removing members", () => {
  it("appends only new paths and creates a missing workspace", async () => {
    const { addMembers, removeMembers } = await import("../../page/src/workspaces");
    const map = new Map([["A", ["/x"]]]);
    addMembers(map, "A", ["/x", "/y", "/y"]);
    addMembers(map, "B", ["/z"]);
    expect([...map]).toEqual([
      ["A", ["/x", "/y"]],
      ["B", ["/z"]],
    ]);
    removeMembers(map, "A", ["/x", "/nope"]);
    removeMembers(map, "Gone", ["/z"]);
    expect([...map]).toEqual([
      ["A", ["/y"]],
      ["B", ["/z"]],
    ]);
  });
});
