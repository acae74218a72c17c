// The colour tables: project kinds, file extensions and workspaces.

export const KIND_COLOURS: Record<string, string> = {
  Rust: "#dea584",
  Node: "#e8c547",
  Python: "#4b8bbe",
  Go: "#00add8",
  Java: "#d0812a",
  ".NET": "#8f6fe0",
  Kotlin: "#a97bff",
  "C++": "#f34b7d",
  Git: "#f05032",
  PHP: "#7a86b8",
  Ruby: "#cc342d",
  Dart: "#00b4ab",
  Deno: "#70ffaf",
  Project: "#5aa7f2",
};

/** Tags and card bars of a kind outside the table. */
export const OTHER_KIND = "#5aa7f2";
/** Folder badges of a kind outside the table. */
export const OTHER_BADGE = "#ffffff";

/** The badge on a project's folder icon: white for a kind without its own colour. */
export function badgeColour(kind: string): string {
  return Object.hasOwn(KIND_COLOURS, kind) ? KIND_COLOURS[kind] : OTHER_BADGE;
}

export function kindColour(kind: string): string {
  return Object.hasOwn(KIND_COLOURS, kind) ? KIND_COLOURS[kind] : OTHER_KIND;
}

const EXT_GROUPS: [string, string][] = [
  ["rs ts tsx js jsx mjs cjs py go java kt cs cpp cc c h hpp rb php swift dart lua sh ps1 bat cmd vue svelte zig", "#4c9ff0"],
  ["png jpg jpeg gif webp bmp svg ico avif psd tiff", "#b46be0"],
  ["zip rar 7z tar gz xz bz2 iso", "#e3a33d"],
  ["exe msi dll appx msix", "#3fb37f"],
  ["json toml yaml yml xml ini cfg conf env lock", "#8a9bb0"],
  ["md txt pdf doc docx rtf log csv xlsx pptx", "#9aa4b1"],
  ["mp4 mkv mov avi webm mp3 wav flac ogg", "#e0627a"],
  ["html css scss less", "#e8774a"],
];

const EXT_COLOURS = new Map<string, string>();
for (const [exts, colour] of EXT_GROUPS) {
  for (const ext of exts.split(" ")) if (!EXT_COLOURS.has(ext)) EXT_COLOURS.set(ext, colour);
}

export const OTHER_EXT = "#8a94a3";

export function extColour(ext: string): string {
  return EXT_COLOURS.get(ext) ?? OTHER_EXT;
}

export const WORKSPACE_COLOURS = ["#7a5af5", "#e07a2f", "#2fa36b", "#c43d6e", "#2f8fd3", "#b59a1a"];

export function workspaceColour(position: number): string {
  return WORKSPACE_COLOURS[position % WORKSPACE_COLOURS.length];
}
