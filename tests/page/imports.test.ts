// Which way the page's imports point: no module imports itself through a
// circle; only the views (page/src/ui) and the start-up wiring (main.ts)
// import views; and the pure modules, which hold the logic, import nothing
// but other pure modules and never reach for the document or the window.
import { describe, expect, it } from "vitest";

// Every module of the page as its source text, keyed by its path under page/src.
const SOURCES: Record<string, string> = Object.fromEntries(
  Object.entries(
    import.meta.glob<string>("../../page/src/**/*.ts", { query: "?raw", import: "default", eager: true }),
  ).map(([file, text]) => [file.replace("../../page/src/", ""), text]),
);

/**
 * The modules outside ui/ that are not pure: the wiring, the state and what
 * changes it, the bridge to the host and what follows its events, and the
 * frame that draws. Every other
 * module outside ui/ is pure.
 */
const NOT_PURE = new Set([
  "main.ts",
  "state.ts",
  "folder.ts",
  "nav.ts",
  "updates.ts",
  "gitsync.ts",
  "hostevents.ts",
  "watching.ts",
  "notice.ts",
  "commands.ts",
  "bridge.ts",
  "redraw.ts",
  "perform.ts",
  "views.ts",
]);

type Graph = Map<string, string[]>;

/** The relative modules a source text imports or re-exports, type-only imports included. */
function importsOf(source: string): string[] {
  const statement = /\b(?:import|export)\b(?:[^;'"]*?\bfrom\s*|\s*\(?\s*)["']([^"']+)["']/g;
  return [...source.matchAll(statement)].map((m) => m[1]).filter((written) => written.startsWith("."));
}

/** "ui/keys.ts" importing "../state" means "state". */
function resolve(from: string, written: string): string {
  const parts = from.split("/").slice(0, -1);
  for (const piece of written.split("/")) {
    if (piece === "..") parts.pop();
    else if (piece !== ".") parts.push(piece);
  }
  return parts.join("/");
}

function pageGraph(): Graph {
  const names = new Set(Object.keys(SOURCES));
  const graph: Graph = new Map();
  for (const name of names) {
    const targets = importsOf(SOURCES[name])
      .map((written) => resolve(name, written))
      .map((target) => (names.has(target + ".ts") ? target + ".ts" : target))
      .filter((target) => names.has(target));
    graph.set(name, [...new Set(targets)]);
  }
  return graph;
}

/** Every circle of imports, each as the path that closes it ("a -> b -> a"). */
function cycles(graph: Graph): string[] {
  const found: string[] = [];
  const done = new Set<string>();
  const onPath: string[] = [];
  const visit = (node: string) => {
    const at = onPath.indexOf(node);
    if (at >= 0) {
      found.push([...onPath.slice(at), node].join(" -> "));
      return;
    }
    if (done.has(node)) return;
    onPath.push(node);
    for (const next of graph.get(node) ?? []) visit(next);
    onPath.pop();
    done.add(node);
  };
  for (const node of [...graph.keys()].sort()) visit(node);
  return found;
}

const isView = (name: string) => name.startsWith("ui/");
const isPure = (name: string) => !isView(name) && !NOT_PURE.has(name);

describe("the cycle finder", () => {
  it.each<[string, Record<string, string[]>, string[]]>([
    ["no imports", { a: [], b: [] }, []],
    ["a chain", { a: ["b"], b: ["c"], c: [] }, []],
    ["a diamond", { a: ["b", "c"], b: ["d"], c: ["d"], d: [] }, []],
    ["a module importing itself", { a: ["a"] }, ["a -> a"]],
    ["two modules", { a: ["b"], b: ["a"] }, ["a -> b -> a"]],
    ["a circle through a view", { nav: ["ui/render"], "ui/render": ["ui/header"], "ui/header": ["nav"] }, ["nav -> ui/render -> ui/header -> nav"]],
    ["a circle below an acyclic start", { main: ["x"], x: ["y"], y: ["z"], z: ["y"] }, ["y -> z -> y"]],
  ])("%s", (_, edges, expected) => {
    expect(cycles(new Map(Object.entries(edges)))).toEqual(expected);
  });

  it("reads every form of import", () => {
    const source = [
      'import "./style.css";',
      'import { a } from "./a";',
      'import type { B } from "../b";',
      "import {\n  c,\n  d,\n} from './c';",
      'export { e } from "./e";',
      'const f = await import("./f");',
      'import { g } from "vitest";',
    ].join("\n");
    expect(importsOf(source)).toEqual(["./style.css", "./a", "../b", "./c", "./e", "./f"]);
  });
});

describe("the page's imports", () => {
  const graph = pageGraph();

  it("finds the modules and their imports", () => {
    expect(graph.get("main.ts")).toContain("ui/keys.ts");
    expect(graph.get("nav.ts")).toContain("state.ts");
  });

  it("form no circle", () => {
    expect(cycles(graph)).toEqual([]);
  });

  it("reach the views only from views and the start-up wiring", () => {
    const wrong = [...graph]
      .filter(([name]) => !isView(name) && name !== "main.ts")
      .flatMap(([name, targets]) => targets.filter(isView).map((t) => `${name} -> ${t}`));
    expect(wrong).toEqual([]);
  });

  it("keep the pure modules pure", () => {
    const wrong = [...graph]
      .filter(([name]) => isPure(name))
      .flatMap(([name, targets]) => targets.filter((t) => !isPure(t)).map((t) => `${name} -> ${t}`));
    expect(wrong).toEqual([]);
  });

  // A feature split into its logic and its view keeps one name on both sides.
  it.each(["banners", "menu", "notice", "palette", "preview", "projects", "sidebar", "status"])(
    "keep the feature %s under one name: NAME.ts the logic, ui/NAME.ts its view",
    (feature) => {
      expect(isPure(`${feature}.ts`) || feature === "notice").toBe(true);
      expect(graph.get(`ui/${feature}.ts`)).toContain(`${feature}.ts`);
    },
  );

  it("never let a pure module reach for the document or the window", () => {
    const browser = /\b(?:document|window)\s*\.|\blocalStorage\b|\brequestAnimationFrame\s*\(/;
    const code = (name: string) =>
      SOURCES[name]
        .replace(/\/\*[\s\S]*?\*\//g, "")
        .replace(/\/\/.*$/gm, "");
    const wrong = [...graph.keys()].filter((name) => isPure(name) && browser.test(code(name)));
    expect(wrong).toEqual([]);
  });
});
