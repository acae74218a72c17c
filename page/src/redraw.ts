// One-way drawing. A state change names the parts of the window it made
// stale; the next animation frame draws each stale part once, in the window's
// order, with the function its view registered at start. Nothing here knows
// what a part looks like, so state and navigation modules can ask for a
// redraw without importing a single view.

/** The parts of the window, in the order a frame draws them. */
export const PARTS = [
  "tabs",
  "toolbar",
  "sidebar",
  "viewbar",
  "header",
  "rows",
  "selection",
  "projects",
  "banners",
  "status",
  "preview",
  "empty",
  "filter",
  "notice",
  "sync",
] as const;

export type Part = (typeof PARTS)[number];

/** What a change of the folder's display rows makes stale. */
export const ROW_PARTS: readonly Part[] = ["rows", "projects", "status", "empty"];

/** What a change of the selection makes stale. */
export const SELECTION_PARTS: readonly Part[] = ["selection", "projects", "status", "preview"];

const draws = new Map<Part, () => void>();
const stale = new Set<Part>();
let scheduled = false;

/**
 * How long a frame may keep a change off screen. A frame normally comes
 * within 16 ms, but a web view can stop delivering them while its window is
 * on screen (WebKitGTK under an X server without a compositor was seen to),
 * and a change must still show; a timer then stands in for the frame.
 */
export const FRAME_FALLBACK_MS = 100;

// Tests run without a browser: only the timer runs there.
function nextFrame(run: () => void): void {
  let ran = false;
  const once = () => {
    if (ran) return;
    ran = true;
    run();
  };
  const frames = typeof requestAnimationFrame === "function";
  if (frames) requestAnimationFrame(once);
  setTimeout(once, frames ? FRAME_FALLBACK_MS : 0);
}

/** Runs `run` once the changes asked for so far are drawn and the frame is on its way to the screen. */
export function afterDraw(run: () => void): void {
  nextFrame(() => setTimeout(run, 0));
}

/** Registers the function that draws `part` (a part has one); returns its removal. */
export function onDraw(part: Part, draw: () => void): () => void {
  if (draws.has(part)) throw new Error(`the part ${part} already has a draw`);
  draws.set(part, draw);
  return () => {
    if (draws.get(part) === draw) draws.delete(part);
  };
}

/** Marks parts stale; they are drawn at the next frame. */
export function invalidate(...parts: readonly Part[]): void {
  for (const part of parts) stale.add(part);
  if (scheduled || stale.size === 0) return;
  scheduled = true;
  nextFrame(() => {
    scheduled = false;
    flush();
  });
}

/** Marks every part stale: the whole window is drawn again from state. */
export function invalidateAll(): void {
  invalidate(...PARTS);
}

/**
 * Draws every stale part now. A part that a draw marks stale again waits for
 * the next frame, so a draw can never loop.
 */
export function flush(): void {
  if (stale.size === 0) return;
  const due = PARTS.filter((part) => stale.has(part));
  stale.clear();
  for (const part of due) draws.get(part)?.();
}

/** The parts waiting for the next frame (for tests). */
export function staleParts(): Part[] {
  return PARTS.filter((part) => stale.has(part));
}
