// Path operations for the two flavours of local path: Windows paths, where
// either slash separates and drives have roots of their own, and POSIX paths,
// where only "/" separates (a backslash is an ordinary character of a name).
// Remote paths are always POSIX.

import type { Platform } from "./types";

export interface PathOps {
  /** The separator to put between a folder and a name. */
  separator(path: string): string;
  join(folder: string, name: string): string;
  baseName(path: string): string;
  /** The parent folder, or null when the path has none. */
  parent(path: string): string | null;
  /** The folder an empty local path means when there is no home Place. */
  fallbackRoot: string;
}

const bareDrive = /^[A-Za-z]:$/;

export const windowsPaths: PathOps = {
  separator: (path) => (path.includes("/") && !path.includes("\\") ? "/" : "\\"),
  join(folder, name) {
    if (folder.endsWith("\\") || folder.endsWith("/")) return folder + name;
    return folder + windowsPaths.separator(folder) + name;
  },
  baseName(path) {
    const pieces = path.replace(/[\\/]+$/, "").split(/[\\/]/);
    const last = pieces[pieces.length - 1];
    return last === "" ? path : last;
  },
  parent(path) {
    const trimmed = path.replace(/[\\/]+$/, "");
    if (trimmed === "" || bareDrive.test(trimmed)) return null;
    const cut = Math.max(trimmed.lastIndexOf("\\"), trimmed.lastIndexOf("/"));
    if (cut < 0) return null;
    const head = trimmed.slice(0, cut);
    if (head === "") return "/";
    if (bareDrive.test(head)) return head + "\\";
    return head;
  },
  fallbackRoot: "C:\\",
};

export const posixPaths: PathOps = {
  separator: () => "/",
  join: (folder, name) => (folder.endsWith("/") ? folder + name : folder + "/" + name),
  baseName(path) {
    const pieces = path.replace(/\/+$/, "").split("/");
    const last = pieces[pieces.length - 1];
    return last === "" ? path : last;
  },
  parent(path) {
    const trimmed = path.replace(/\/+$/, "");
    if (trimmed === "") return null;
    const cut = trimmed.lastIndexOf("/");
    if (cut < 0) return null;
    return cut === 0 ? "/" : trimmed.slice(0, cut);
  },
  fallbackRoot: "/",
};

export function localPaths(platform: Platform): PathOps {
  return platform === "windows" ? windowsPaths : posixPaths;
}
