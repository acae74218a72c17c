// Real git repositories for the projects view and the preview pane, made
// with the git CLI: commits at a chosen age, a bare origin with upstream
// set, unpushed commits, uncommitted changes, or no remote at all.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

function git(cwd, args, when = new Date()) {
  const date = when.toISOString();
  execFileSync(
    "git",
    ["-c", "user.name=Quarn Test", "-c", "user.email=test@example.org", "-c", "init.defaultBranch=main", "-c", "commit.gpgsign=false", ...args],
    {
      cwd,
      stdio: ["ignore", "ignore", "pipe"],
      env: { ...process.env, GIT_CONFIG_NOSYSTEM: "1", GIT_CONFIG_GLOBAL: "/dev/null", GIT_AUTHOR_DATE: date, GIT_COMMITTER_DATE: date },
    },
  );
}

/**
 * Makes a repository at `dir` with a marker file and one commit `days` ago.
 * `remote`: "bare" (a bare origin in the folder `origins`, pushed, upstream
 * set), a URL (origin set, nothing pushed), or none. `ahead` commits after the push;
 * `dirty` untracked files.
 */
export function makeRepo(dir, { days = 0, remote, origins, ahead = 0, dirty = 0, marker = "Cargo.toml" } = {}) {
  const when = new Date(Date.now() - days * 86_400_000);
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, marker), "[package]\n");
  git(dir, ["init", "-q"]);
  git(dir, ["add", "-A"]);
  git(dir, ["commit", "-q", "-m", "first"], when);
  if (remote === "bare") {
    const bare = path.join(origins, path.basename(dir) + ".git");
    mkdirSync(origins, { recursive: true });
    git(origins, ["init", "-q", "--bare", bare]);
    git(dir, ["remote", "add", "origin", bare]);
    git(dir, ["push", "-q", "-u", "origin", "main"]);
  } else if (remote) {
    git(dir, ["remote", "add", "origin", remote]);
  }
  for (let i = 0; i < ahead; i++) {
    writeFileSync(path.join(dir, `ahead-${i}.txt`), String(i));
    git(dir, ["add", "-A"]);
    git(dir, ["commit", "-q", "-m", `ahead ${i}`], when);
  }
  for (let i = 0; i < dirty; i++) writeFileSync(path.join(dir, `change-${i}.txt`), String(i));
}

/** git's answer to a question in `cwd`, trimmed (for checks after the page acted). */
export function gitOut(cwd, args) {
  return execFileSync("git", args, { cwd, encoding: "utf8", env: { ...process.env, GIT_CONFIG_NOSYSTEM: "1", GIT_CONFIG_GLOBAL: "/dev/null" } }).trim();
}

/**
 * A clone at `dir` of a bare origin in `origins`, tracking main, with
 * `behind` commits pushed to the origin from another clone and not yet
 * fetched; `ahead` local commits; `dirty` untracked files.
 */
export function cloneBehind(dir, { origins, behind = 1, ahead = 0, dirty = 0 } = {}) {
  const name = path.basename(dir);
  const seed = path.join(origins, name + "-seed");
  const bare = path.join(origins, name + ".git");
  const other = path.join(origins, name + "-other");
  makeRepo(seed, {});
  git(origins, ["init", "-q", "--bare", bare]);
  git(seed, ["push", "-q", bare, "main"]);
  git(origins, ["clone", "-q", bare, dir]);
  git(origins, ["clone", "-q", bare, other]);
  for (let i = 0; i < behind; i++) {
    writeFileSync(path.join(other, `up-${i}.txt`), String(i));
    git(other, ["add", "-A"]);
    git(other, ["commit", "-q", "-m", `up ${i}`]);
  }
  if (behind > 0) git(other, ["push", "-q", "origin", "main"]);
  for (let i = 0; i < ahead; i++) {
    writeFileSync(path.join(dir, `local-${i}.txt`), String(i));
    git(dir, ["add", "-A"]);
    git(dir, ["commit", "-q", "-m", `local ${i}`]);
  }
  for (let i = 0; i < dirty; i++) writeFileSync(path.join(dir, `change-${i}.txt`), String(i));
  return { bare };
}

/** Runs git in `cwd` as the fixtures do (fixed identity, no user config). */
export { git as runGit };
