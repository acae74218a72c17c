// The only module that talks to the host. The host installs `window.__quarn`
// before any page script runs; the command client (commands.ts) sends every
// command and service operation through here, so a rejection always arrives
// as the plain error text the core wrote.

import type { Platform } from "./types";

declare const __QUARN_VERSION__: string;

/** The program's version, as the build wrote it (CMakeLists.txt's project()). */
export const version: string = __QUARN_VERSION__;

/** An event from the host: its name and its parsed JSON payload, not yet checked. */
export interface RawHostEvent {
  name: string;
  payload: unknown;
}

interface HostBridge {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  fileUrl(path: string): string;
  platform: Platform;
  /** This copy updates itself (false: the system's package manager updates it). */
  updatesItself?: boolean;
  /** Takes the page's one listener; events that came before it follow at once. */
  listen?(listener: (event: RawHostEvent) => void): void;
}

declare global {
  interface Window {
    __quarn?: HostBridge;
  }
}

const missingHost = "The page was opened outside Quarn: no command bridge is installed.";

function host(): HostBridge {
  const bridge = typeof window === "undefined" ? undefined : window.__quarn;
  if (!bridge) throw missingHost;
  return bridge;
}

/** The text a failure carries, whatever shape it arrived in. */
export function errorText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  if (failure && typeof failure === "object" && "message" in failure) {
    return String((failure as { message: unknown }).message);
  }
  return String(failure);
}

/** Sends a command or a service operation to the host; rejects with the error text only. */
export async function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  try {
    return await host().invoke(name, args);
  } catch (failure) {
    throw errorText(failure);
  }
}

/** A URL the web view can load for a local file (image previews). */
export function fileUrl(path: string): string {
  return host().fileUrl(path);
}

/** Receives the host's events from now on (host-to-page; see commands.ts). */
export function listen(listener: (event: RawHostEvent) => void): void {
  host().listen?.(listener);
}

/** Whether this copy updates itself; a host that does not say is taken to. */
export function updatesItself(): boolean {
  return host().updatesItself !== false;
}

export function platform(): Platform {
  return host().platform;
}
