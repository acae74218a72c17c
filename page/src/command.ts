// The one wrapper every command call goes through: a failure becomes a red
// notice with the core's own text, and the caller gets no reply.

import { invoke } from "./bridge";
import { notice } from "./notice";

/** The reply, or undefined when the command failed (the notice is shown). */
export async function call<T>(name: string, args: Record<string, unknown> = {}): Promise<T | undefined> {
  try {
    return await invoke<T>(name, args);
  } catch (failure) {
    notice(String(failure), true);
    return undefined;
  }
}
