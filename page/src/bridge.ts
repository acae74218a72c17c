// The only module that talks to the host. The host installs `window.__quarn`
// before any page script runs; everything else in the page goes through here,
// so a rejection always arrives as the plain error text the core wrote.

import type { Platform } from "./types";

declare const __QUARN_VERSION__: string;

/** The program's version, as the build wrote it (CMakeLists.txt's project()). */
export const version: string = __QUARN_VERSION__;

/**
 * The host's own operations beside the commands, called through the same
 * bridge; the host refuses any other "service:operation" name.
 */
export type ServiceOperation = "updater:check" | "updater:download_and_install" | "process:restart";

interface HostBridge {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
  fileUrl(path: string): string;
  platform: Platform;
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

/** Calls a command of the core; rejects with the error text only. */
export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await host().invoke(name, args)) as T;
  } catch (failure) {
    throw errorText(failure);
  }
}

/** Calls an operation of the host's services; rejects with the error text only. */
export function callService<T>(operation: ServiceOperation, args: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(operation, args);
}

/** A URL the web view can load for a local file (image previews). */
export function fileUrl(path: string): string {
  return host().fileUrl(path);
}

export function platform(): Platform {
  return host().platform;
}
