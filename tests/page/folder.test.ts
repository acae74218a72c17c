// What each change of the page's state marks for redrawing: the one-way
// drawing contract between the state modules and the views.
import { beforeEach, describe, expect, it } from "vitest";
import { changeRowSetting, clearSelection, folderActions, selectAll, selectRow, setFilter, setView } from "../../page/src/folder";
import { navigate, reload } from "../../page/src/nav";
import { flush, staleParts } from "../../page/src/redraw";
import { defaultSettings } from "../../page/src/settings";
import { selectedEntries, state, tab } from "../../page/src/state";
import { newTab } from "../../page/src/tabs";
import { entry } from "./entries";

const names = () => state.rows.map((r) => ("entry" in r ? r.entry.name : "# " + r.group));

beforeEach(() => {
  flush();
  state.settings = defaultSettings();
  state.tabs = [newTab({ kind: "local", path: "/f" })];
  state.active = 0;
  state.entries = [entry("beta"), entry("alpha", { is_dir: true }), entry(".env"), entry("gamma")];
  state.listed = "/f";
  state.filter = "";
  setFilter("");
  flush();
});

describe("changes mark only what they change", () => {
  it("a filter keystroke: the rows and what counts them, never the tabs, toolbar or sidebar", () => {
    setFilter("a");
    expect(staleParts()).toEqual(["rows", "projects", "status", "empty"]);
    expect(names()).toEqual(["alpha", "beta", "gamma"]);
    flush();
    setFilter("ph");
    expect(names()).toEqual(["alpha"]);
    expect(staleParts()).toEqual(["rows", "projects", "status", "empty"]);
  });

  it("only a typed filter asks the list to start at its top", () => {
    const top = state.listTop;
    setFilter("a", { fromTop: true });
    setFilter("");
    expect(state.listTop).toBe(top + 1);
  });

  it("a setting that shapes the rows: also the view bar and the header", () => {
    changeRowSetting("hidden", true);
    expect(staleParts()).toEqual(["viewbar", "header", "rows", "projects", "status", "empty"]);
    expect(names()).toEqual(["alpha", ".env", "beta", "gamma"]);
  });

  it("the selection: the marks, the projects view, the status and the preview", () => {
    expect(selectRow(1, "set")).toBe(true);
    expect(staleParts()).toEqual(["selection", "projects", "status", "preview"]);
    flush();
    selectAll();
    expect([...tab().sel]).toEqual(["/f/alpha", "/f/beta", "/f/gamma"]);
    expect(staleParts()).toEqual(["selection", "projects", "status", "preview"]);
    flush();
    clearSelection();
    expect(tab().sel.size).toBe(0);
    expect(staleParts()).toEqual(["selection", "projects", "status", "preview"]);
  });

  it("the view switch: the view bar and the two views", () => {
    setView("projects");
    expect(tab().view).toBe("projects");
    expect(staleParts()).toEqual(["viewbar", "rows", "projects", "empty"]);
  });

  it("a reload of the same folder: the chrome and the status at once, its rows stay until the listing is in", async () => {
    selectRow(0, "set");
    flush();
    const done = reload();
    expect(staleParts()).toEqual(["tabs", "toolbar", "sidebar", "status"]);
    expect(names()).toEqual(["alpha", "beta", "gamma"]);
    expect(state.loading).toBe(true);
    await done;
    expect(state.loading).toBe(false);
  });

  it("navigation: the old folder's rows and selection go at once, with the chrome; everything again when the listing is in", async () => {
    setFilter("a");
    selectRow(0, "set");
    flush();
    const done = navigate({ kind: "local", path: "/elsewhere" });
    expect(state.filter).toBe("");
    expect(staleParts()).toEqual(["tabs", "toolbar", "sidebar", "viewbar", "header", "rows", "selection", "projects", "banners", "status", "preview", "empty", "filter", "notice", "sync"]);
    // Nothing of /f is left to act on while /elsewhere is being listed.
    expect(state.entries).toEqual([]);
    expect(state.rows).toEqual([]);
    expect(selectedEntries()).toEqual([]);
    expect(state.loading).toBe(true);
    flush();
    await done;
    expect(state.loading).toBe(false);
    expect(staleParts()).toEqual(["tabs", "toolbar", "sidebar", "viewbar", "header", "rows", "selection", "projects", "banners", "status", "preview", "empty", "filter", "notice", "sync"]);
  });

  it("a workspace reload lists its members as projects and shows the projects view", async () => {
    state.settings.workspaces = new Map([["Tools", ["/src/b", "/src/a"]]]);
    tab().loc = { kind: "workspace", name: "Tools" };
    await reload();
    expect(tab().view).toBe("projects");
    expect(state.entries.map((e) => [e.name, e.project])).toEqual([["b", "Project"], ["a", "Project"]]);
  });
});

describe("the folder's commands", () => {
  it.each<[string, () => void, () => unknown, unknown]>([
    ["toggle hidden files", () => folderActions.toggleHidden!({}), () => state.settings.hidden, true],
    ["group by date", () => folderActions.groupByDate!({}), () => state.settings.groupDate, true],
    ["projects view", () => folderActions.projectsView!({}), () => tab().view, "projects"],
    ["sort by modified", () => folderActions.sortModified!({}), () => state.settings.sorts, [{ key: "modified", dir: -1 }]],
    ["sort by name", () => folderActions.sortName!({}), () => state.settings.sorts, [{ key: "name", dir: 1 }]],
    ["sort by size", () => folderActions.sortSize!({}), () => state.settings.sorts, [{ key: "size", dir: -1 }]],
  ])("%s", (_, run, read, value) => {
    run();
    expect(read()).toEqual(value);
  });

  it("toggling hidden files twice shows the folder as before", () => {
    folderActions.toggleHidden!({});
    expect(names()).toContain(".env");
    folderActions.toggleHidden!({});
    expect(names()).toEqual(["alpha", "beta", "gamma"]);
  });
});
