// What each action does. The module or view that owns an action supplies its
// run at start (main.ts wires them); keys, menus, the palette and the buttons
// all run actions through perform(). An action nobody supplied yet does
// nothing, and the key handler then leaves the key's default alone.

import type { ActionCall, ActionId, ActionInput } from "./actions";

export type Run = (input: ActionInput) => void;

const runs = new Map<ActionId, Run>();

export function provide(supplied: Partial<Record<ActionId, Run>>): void {
  for (const [id, run] of Object.entries(supplied) as [ActionId, Run][]) {
    if (runs.has(id)) throw new Error(`the action ${id} is supplied twice`);
    runs.set(id, run);
  }
}

/** Runs the action; false when nothing supplies it yet. */
export function perform(id: ActionId, input: ActionInput = {}): boolean {
  const run = runs.get(id);
  if (!run) return false;
  run(input);
  return true;
}

/** Runs what a menu entry, a button or a palette item carries. */
export function performCall(call: ActionCall): boolean {
  return perform(call.action, call.input);
}
