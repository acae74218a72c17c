// What the host's events do. Each becomes action calls run through
// perform(), like a key or a menu entry: "open" (a second start of the
// program, a folder opened from another program, "Show in folder") shows each
// folder in a tab of its own with the named entries selected; in a window
// made for it, the first folder takes the place of the first tab; "changed"
// (a watched folder's entries changed) lists it again in place.

import type { ActionCall } from "./actions";
import { onHostEvents } from "./commands";
import type { OpenEvent } from "./commands";
import { performCall } from "./perform";
import { folderChanged } from "./watching";

export function openCalls(event: OpenEvent): ActionCall[] {
  return event.folders.map(({ path, select }, i): ActionCall =>
    i === 0 && event.replace
      ? { action: "goTo", input: { to: { kind: "local", path }, paths: select } }
      : { action: "openTab", input: { path, paths: select } },
  );
}

// An event that came before the page started, with what it will do.
interface Held {
  open?: OpenEvent;
  act(): void;
}

// Events wait here until the page has started (null from then on), so a
// start location never overrides them.
let held: Held[] | null = [];

function arrive(item: Held): void {
  if (held) held.push(item);
  else item.act();
}

/** Listens to the host's events from the page's start; they act from `followHost()` on. */
export function listenToHost(): void {
  onHostEvents({
    open: (event) => arrive({ open: event, act: () => openCalls(event).forEach(performCall) }),
    changed: (event) => arrive({ act: () => folderChanged(event.path) }),
  });
}

/**
 * The request of the folders this window was made for, when it came before
 * the page started, taken from the waiting events: the page then starts on
 * its first folder instead of listing its last location first, which for
 * a big folder named on the command line doubled the wait for its rows.
 */
export function takeStartRequest(): OpenEvent | null {
  const at = held?.findIndex((item) => item.open?.replace && item.open.folders.length > 0) ?? -1;
  return at < 0 ? null : held!.splice(at, 1)[0].open!;
}

/** Acts on the events that waited and on every later one (after start). */
export function followHost(): void {
  const waiting = held ?? [];
  held = null;
  for (const item of waiting) item.act();
}
