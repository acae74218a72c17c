import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

// The page is embedded into the executables, so the build must stay three
// files: the document, one module script and one style sheet.
const pageRoot = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  root: pageRoot,
  base: "/",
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
