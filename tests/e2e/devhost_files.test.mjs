// The dev host's file URL and its door under load, without a browser: only
// regular files are served, streamed rather than held whole, and clients
// that send their requests slowly never keep the others from an answer.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, readFile, rm, symlink, truncate, writeFile } from "node:fs/promises";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { after, before, describe, test } from "node:test";
import { buildDir, startDevhost } from "./harness.mjs";

let host;
let dir;

before(async () => {
  host = await startDevhost();
  dir = await mkdtemp(path.join(os.tmpdir(), "quarn-files-"));
});

after(async () => {
  await host?.stop();
  if (dir) await rm(dir, { recursive: true, force: true });
});

/** GET with the token; gives the status, the body's length and its text (cut short), or "timeout". */
function get(urlPath, timeoutMs = 5000) {
  return new Promise((resolve, reject) => {
    const req = http.get(
      { host: "127.0.0.1", port: host.port, path: urlPath, headers: { "X-Quarn-Token": host.token }, agent: false },
      (res) => {
        let length = 0;
        let text = "";
        res.on("data", (chunk) => {
          length += chunk.length;
          if (text.length < 4096) text += chunk.toString("latin1");
        });
        res.on("end", () => resolve({ status: res.statusCode, length, text }));
        res.on("error", reject);
      },
    );
    req.setTimeout(timeoutMs, () => {
      req.destroy();
      resolve("timeout");
    });
    req.on("error", (error) => (req.destroyed ? undefined : reject(error)));
  });
}

const fileUrl = (p) => `/__quarn/fs?path=${encodeURIComponent(p)}`;

/** The dev host's peak resident memory in KiB. */
async function peakKiB() {
  const status = await readFile(`/proc/${host.pid}/status`, "utf8");
  return Number(/VmHWM:\s+(\d+)/.exec(status)[1]);
}

describe("the file URL", () => {
  test("serves a regular file, also through a link", async () => {
    await writeFile(path.join(dir, "a.txt"), "hello\n");
    await symlink(path.join(dir, "a.txt"), path.join(dir, "link.txt"));
    for (const name of ["a.txt", "link.txt"]) {
      assert.deepEqual(await get(fileUrl(path.join(dir, name))), { status: 200, length: 6, text: "hello\n" }, name);
    }
  });

  test("refuses at once what is not a regular file, and stays answering", async () => {
    const fifo = path.join(dir, "pipe.png");
    execFileSync("mkfifo", [fifo]);
    await symlink("/dev/zero", path.join(dir, "zero.png"));
    const refused = [fifo, path.join(dir, "zero.png"), "/dev/zero", dir, path.join(dir, "missing.png"), ""];
    for (const p of refused) assert.equal((await get(fileUrl(p))).status, 404, p);
    // Many, four at a time: each used to hold a thread on a FIFO that never
    // answers. The listen backlog is five, so a burst of all of them at once
    // waits on the client's connect retries, which back off past 30 s.
    const many = [];
    for (let wave = 0; wave < 20; wave++) {
      many.push(...(await Promise.all(Array.from({ length: 4 }, () => get(fileUrl(fifo), 30_000)))));
    }
    assert.deepEqual(new Set(many.map((r) => r.status)), new Set([404]));
    // A file of its own, so that the case also holds when run alone.
    await writeFile(path.join(dir, "after.txt"), "still here\n");
    assert.equal((await get(fileUrl(path.join(dir, "after.txt")))).status, 200);
  });

  test("streams a large file instead of holding it whole", async () => {
    // Sparse: 384 MiB that take no disk.
    const big = path.join(dir, "big.bin");
    await writeFile(big, "");
    await truncate(big, 384 << 20);
    const before = await peakKiB();
    const res = await get(fileUrl(big), 60_000);
    assert.equal(res.status, 200);
    assert.equal(res.length, 384 << 20);
    const grew = (await peakKiB()) - before;
    assert.ok(grew < 96 << 10, `the dev host grew by ${grew} KiB while serving 384 MiB`);
  });
});

describe("the door under slow clients", () => {
  // A host of its own, so nothing the other tests left running counts here.
  let own;
  before(async () => {
    own = await startDevhost();
  });
  after(async () => {
    await own?.stop();
  });

  test("answers while 200 connections send their requests a byte at a time", async () => {
    const slow = [];
    const drip = setInterval(() => {
      for (const socket of slow) if (!socket.destroyed) socket.write("X");
    }, 1000);
    try {
      const connected = [];
      for (let i = 0; i < 200; i++) {
        const socket = net.connect(own.port, "127.0.0.1");
        socket.on("error", () => {});
        socket.write("GET / HTTP/1.1\r\nX-Slow: ");
        slow.push(socket);
        connected.push(new Promise((resolve) => socket.once("connect", resolve)));
      }
      // All of them past the listening socket's short queue, and taken.
      await Promise.all(connected);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      // As a browser asks: a keep-alive connection of its own.
      const res = await fetch(`${own.origin}/?token=${own.token}`, { signal: AbortSignal.timeout(8000) }).catch(
        (error) => error.name,
      );
      assert.notEqual(res, "TimeoutError", "no answer within 8 s");
      assert.equal(res.status, 200);
      await res.text();
    } finally {
      clearInterval(drip);
      for (const socket of slow) socket.destroy();
    }
  });
});

describe("open files", () => {
  test("a host started under a low soft limit raises it to the hard limit", async () => {
    const program = path.join(buildDir, "tests/quarn-devhost-probe");
    const child = spawn("sh", ["-c", 'ulimit -Sn 256 && exec "$0"', program], {
      env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" },
      stdio: ["ignore", "pipe", "inherit"],
    });
    try {
      await once(readline.createInterface({ input: child.stdout }), "line");
      const limits = await readFile(`/proc/${child.pid}/limits`, "utf8");
      const [, soft, hard] = /Max open files\s+(\S+)\s+(\S+)/.exec(limits);
      assert.notEqual(soft, "256");
      // An unlimited hard limit stands for the kernel's own ceiling.
      if (hard !== "unlimited") assert.equal(soft, hard);
    } finally {
      child.kill("SIGTERM");
      await once(child, "exit");
    }
  });
});
