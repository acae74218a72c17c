// What a drop carries and where it goes: the drag data is the JSON list of
// the dragged paths; the destination itself is never moved into itself.

export const DRAG_TYPE = "text/quarn";

/** The paths of a drop's data without the destination; none for data that is not a list of paths. */
export function dropPaths(data: string, dest: string): string[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(data);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.filter((p): p is string => typeof p === "string" && p !== dest);
}
