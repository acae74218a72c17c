// The update flows. The check asks the host's updater whether a newer
// version is out and keeps a found one as the PendingUpdate, which the
// status bar shows as its update button; with notices it also says what it
// found or why it failed, without them (the check at start) it says nothing.
// The install downloads the pending version and restarts into it; a failure
// keeps the PendingUpdate, so the button stays for another try.

import { checkForUpdate, downloadAndInstall, restart } from "./commands";
import { notice } from "./notice";
import type { Run } from "./perform";
import type { ActionId } from "./actions";
import { invalidate } from "./redraw";
import { state } from "./state";
import type { UpdateOffer } from "./types";

export async function checkForUpdates(withNotices: boolean): Promise<void> {
  let offer: UpdateOffer | null;
  try {
    offer = await checkForUpdate();
  } catch (failure) {
    if (withNotices) notice("Couldn't check for updates: " + String(failure), true);
    return;
  }
  if (!offer) {
    // A check that finds nothing leaves a held offer in place.
    if (withNotices) notice("Quarn is up to date");
    return;
  }
  state.pendingUpdate = offer;
  invalidate("status");
  if (withNotices) notice("Version " + shownVersion(offer.version) + " is available");
}

/** Versions longer than this are cut where the page shows them. */
export const MOST_VERSION_CHARS = 32;

/** A version as the page shows it: a long pre-release cut to a button's worth, with "…". */
export function shownVersion(version: string): string {
  const chars = Array.from(version);
  return chars.length > MOST_VERSION_CHARS ? chars.slice(0, MOST_VERSION_CHARS - 1).join("") + "…" : version;
}

export async function installUpdate(): Promise<void> {
  const pending = state.pendingUpdate;
  if (!pending) return;
  notice("Downloading update…");
  try {
    await downloadAndInstall(pending.rid);
    await restart();
  } catch (failure) {
    notice("Update failed: " + String(failure), true);
  }
}

export const updateActions: Partial<Record<ActionId, Run>> = {
  checkForUpdates: (input) => void checkForUpdates(!input.quiet),
  startUpdate: () => void installUpdate(),
};
