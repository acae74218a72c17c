import "./style.css";
import { invoke } from "./bridge";
import { notice } from "./notice";

// Start-up: the three lists the page keeps for its lifetime are fetched in
// parallel; a failure is shown, never swallowed.
async function start(): Promise<void> {
  const results = await Promise.allSettled([
    invoke<unknown[]>("places"),
    invoke<unknown[]>("openers"),
    invoke<string[]>("ssh_hosts"),
  ]);
  const failed = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
  if (failed) notice(String(failed.reason), true);
  document.documentElement.dataset.started = "1";
}

void start();
