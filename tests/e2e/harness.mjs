// Shared set-up for the browser tests: the dev host (with the test-only probe
// commands) and Debian's Chromium driven by playwright-core.
import { spawn } from "node:child_process";
import { once } from "node:events";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = process.env.QUARN_BUILD_DIR ?? path.join(root, "build-test");

/** Starts the dev host; resolves once it printed its URL. */
export async function startDevhost({ env = {}, program = "tests/quarn-devhost-probe" } = {}) {
  const child = spawn(path.join(buildDir, program), [], {
    env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", ...env },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const lines = readline.createInterface({ input: child.stdout });
  const timeout = setTimeout(() => child.kill("SIGTERM"), 30_000);
  const [first] = await Promise.race([
    once(lines, "line"),
    once(child, "exit").then(([code]) => {
      throw new Error(`the dev host exited early (${code})`);
    }),
  ]);
  clearTimeout(timeout);
  const url = new URL(first);
  return {
    url: url.href,
    origin: url.origin,
    port: Number(url.port),
    token: url.searchParams.get("token"),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        await once(child, "exit");
      }
    },
  };
}

export async function launchChromium() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}
