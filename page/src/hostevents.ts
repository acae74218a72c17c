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

/** Acts on the host's events from now on (after start, so a start location never overrides them). */
export function followHost(): void {
  onHostEvents({
    open(event) {
      for (const call of openCalls(event)) performCall(call);
    },
    changed(event) {
      folderChanged(event.path);
    },
  });
}
