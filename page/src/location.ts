// Locations: their identity keys (which decide "same place" and the current
// sidebar item), their labels, and the breadcrumbs that lead back up them.

import type { PathOps } from "./paths";
import { posixPaths } from "./paths";
import type { Location } from "./types";

export function identityKey(loc: Location): string {
  switch (loc.kind) {
    case "local":
      return loc.path;
    case "ssh":
      return "ssh://" + loc.host + loc.path;
    case "workspace":
      return "ws:" + loc.name;
  }
}

export function sameLocation(a: Location, b: Location): boolean {
  return identityKey(a) === identityKey(b);
}

export function locationLabel(loc: Location, local: PathOps): string {
  switch (loc.kind) {
    case "local":
      return loc.path === "" ? "Home" : local.baseName(loc.path);
    case "ssh": {
      const base = posixPaths.baseName(loc.path);
      return loc.host + ":" + (base === "" ? loc.path : base);
    }
    case "workspace":
      return loc.name;
  }
}

/** The window's title: the shown location's label, then the program's name. */
export function windowTitle(loc: Location, local: PathOps): string {
  return locationLabel(loc, local) + " — Quarn";
}

/** The same kind of location (same host for SSH) at another path. */
export function withPath(loc: Location, path: string): Location {
  return loc.kind === "ssh" ? { kind: "ssh", host: loc.host, path } : { kind: "local", path };
}

export function cloneLocation(loc: Location): Location {
  return { ...loc };
}

export interface Crumb {
  label: string;
  /** Where a click leads; null for crumbs that do not navigate. */
  to: Location | null;
}

export function crumbs(loc: Location, local: PathOps, windows: boolean): Crumb[] {
  if (loc.kind === "workspace") {
    return [
      { label: "Workspaces", to: null },
      { label: loc.name, to: null },
    ];
  }
  if (loc.kind === "ssh") {
    const out: Crumb[] = [{ label: "⇄ " + loc.host, to: withPath(loc, "/") }];
    let acc = "";
    for (const piece of loc.path.split("/").filter((p) => p !== "")) {
      acc += "/" + piece;
      out.push({ label: piece, to: withPath(loc, acc) });
    }
    return out;
  }
  if (windows) {
    const pieces = loc.path.split("\\").filter((p) => p !== "");
    const out: Crumb[] = [];
    let acc = "";
    pieces.forEach((piece, i) => {
      acc = i === 0 ? piece + "\\" : local.join(acc, piece);
      out.push({ label: piece, to: { kind: "local", path: acc } });
    });
    return out;
  }
  const out: Crumb[] = [{ label: "/", to: { kind: "local", path: "/" } }];
  let acc = "";
  for (const piece of loc.path.split("/").filter((p) => p !== "")) {
    acc += "/" + piece;
    out.push({ label: piece, to: { kind: "local", path: acc } });
  }
  return out;
}
