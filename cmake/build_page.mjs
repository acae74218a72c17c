// Builds the page with Vite (page/vite.config.ts) and writes DEPFILE, a
// make-style list of every file of ours the build read, so the next build
// runs again exactly when one of them changes, is removed, or a new one is
// imported (which changes the file that imports it).
//   node cmake/build_page.mjs OUTPUT DEPFILE
import { writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const [output, depfile] = process.argv.slice(2);
if (!output || !depfile) {
  console.error("usage: node cmake/build_page.mjs OUTPUT DEPFILE");
  process.exit(2);
}
const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const config = path.join(root, "page/vite.config.ts");

const read = new Set([config, path.join(root, "package-lock.json")]);
const recordInputs = {
  name: "quarn-record-inputs",
  generateBundle() {
    for (const id of this.getModuleIds()) {
      const file = id.split("?")[0];
      // The packages' files change only with package-lock.json.
      if (path.isAbsolute(file) && file.startsWith(root + path.sep) && !file.includes(`${path.sep}node_modules${path.sep}`)) {
        read.add(file);
      }
    }
  },
};

await build({ configFile: config, logLevel: "warn", plugins: [recordInputs] });

const escape = (file) => file.replace(/([ #$:\\])/g, "\\$1");
writeFileSync(depfile, `${escape(output)}: ${[...read].sort().map(escape).join(" \\\n  ")}\n`);
