// The program's version, written once in CMakeLists.txt's project(), and the
// versions around it that the update tests offer. The test build makes the
// next version of each program (tests/quarn-devhost-next, quarn-next) with
// the minor version one higher and patch 0, as `next` is here.
import { readFileSync } from "node:fs";

const found = /project\(Quarn VERSION ([0-9]+)\.([0-9]+)\.([0-9]+)/.exec(
  readFileSync(new URL("../../CMakeLists.txt", import.meta.url), "utf8"),
);
if (!found) throw new Error("CMakeLists.txt gives no project version");
const [major, minor, patch] = found.slice(1).map(Number);

/** The version this build is. */
export const projectVersion = `${major}.${minor}.${patch}`;
/** The next version, as the test build makes it. */
export const nextVersion = `${major}.${minor + 1}.0`;
/** A version after the next one. */
export const laterVersion = `${major}.${minor + 2}.0`;
/** A release below the running version (below 0.0.0 only a pre-release is). */
export const lowerVersion =
  patch > 0
    ? `${major}.${minor}.${patch - 1}`
    : minor > 0
      ? `${major}.${minor - 1}.9`
      : major > 0
        ? `${major - 1}.9.9`
        : `${projectVersion}-0`;
