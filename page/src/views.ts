// How a view joins the window at start: the parts it draws, the events it
// listens to, and the actions it performs. main.ts registers every view.

import type { ActionId } from "./actions";
import type { Run } from "./perform";
import { provide } from "./perform";
import type { Part } from "./redraw";
import { onDraw } from "./redraw";

export interface View {
  draws?: Partial<Record<Part, () => void>>;
  /** Attaches the view's event listeners. */
  wire?: () => void;
  actions?: Partial<Record<ActionId, Run>>;
}

export function registerView(view: View): void {
  for (const [part, draw] of Object.entries(view.draws ?? {}) as [Part, () => void][]) onDraw(part, draw);
  view.wire?.();
  if (view.actions) provide(view.actions);
}
