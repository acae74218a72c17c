// Where the views that come later (projects view and banners, preview pane,
// palette, the file list's context menu and file flows, the updater) plug
// into the render pass and the key bindings. Until one registers, its part
// of the window stays empty and its keys keep their default behaviour.

export interface LaterViews {
  drawProjects?: () => void;
  drawBanners?: () => void;
  drawPreview?: () => void;
  listMenu?: (x: number, y: number) => void;
  openPalette?: (text: string) => void;
  newFolder?: () => void;
  rename?: () => void;
  trash?: () => void;
  cut?: () => void;
  copy?: () => void;
  paste?: () => void;
  copyPaths?: () => void;
  checkUpdate?: (quiet: boolean) => void;
  startUpdate?: () => void;
}

export const later: LaterViews = {};
