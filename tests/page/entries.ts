// Entries as the core reports them, for the page's tests: a file unless told
// otherwise, in the folder /f, its extension taken from the name and hidden
// when the name starts with a dot.
import type { Entry } from "../../page/src/types";

export function entry(name: string, more: Partial<Entry> = {}): Entry {
  const dot = name.lastIndexOf(".");
  return {
    name,
    path: "/f/" + name,
    is_dir: false,
    size: 0,
    modified: 0,
    created: 0,
    ext: more.is_dir || dot <= 0 ? "" : name.slice(dot + 1).toLowerCase(),
    hidden: name.startsWith("."),
    project: null,
    ...more,
  };
}
