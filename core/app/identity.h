// Who the program is and how its one window starts out; fixed at build time.
#pragma once

#include <string_view>

// kVersion and its parts, generated from the project's version.
#include "core/app/version.h"

namespace quarn::app {

inline constexpr std::string_view kProductName = "Quarn";
inline constexpr std::string_view kIdentifier = "live.tolvane.quarn";

inline constexpr std::string_view kWindowLabel = "main";
inline constexpr std::string_view kWindowTitle = "Quarn";
inline constexpr std::string_view kStartPage = "/index.html";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 800;
inline constexpr int kMinWidth = 720;
inline constexpr int kMinHeight = 480;

// Painted behind the page where the window cannot be transparent: the
// style sheet's --bg-solid for the light and the dark theme.
struct Rgb {
  unsigned char r, g, b;
};
inline constexpr Rgb kSolidBackgroundLight = {0xf3, 0xf5, 0xf8};
inline constexpr Rgb kSolidBackgroundDark = {0x1c, 0x1f, 0x24};

}  // namespace quarn::app
