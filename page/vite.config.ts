import { defineConfig } from "vite";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

// The version is written once, in CMakeLists.txt's project(); the build
// passes it as QUARN_VERSION. Run outside the build (npm run build:page,
// Vitest), this config reads the same line itself.
function programVersion(): string {
  if (process.env.QUARN_VERSION) return process.env.QUARN_VERSION;
  const cmake = readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8");
  const found = /project\(Quarn VERSION ([0-9.]+)/.exec(cmake);
  if (!found) throw new Error("CMakeLists.txt gives no project version");
  return found[1];
}

// The page is embedded into the executables, so the build must stay three
// files: the document, one module script and one style sheet.
const pageRoot = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  root: pageRoot,
  base: "/",
  define: { __QUARN_VERSION__: JSON.stringify(programVersion()) },
  build: {
    outDir: process.env.QUARN_PAGE_OUT ?? "../build/page-dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    target: "es2022",
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        assetFileNames: "assets/index-[hash][extname]",
      },
    },
  },
  test: {
    root: fileURLToPath(new URL("..", import.meta.url)),
    include: ["tests/page/**/*.test.ts"],
    environment: "node",
  },
});
