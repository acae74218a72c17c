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
  if (withNotices) notice("Version " + offer.version + " is available");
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
