// What the program knows about itself: identity, its one window and where
// the page is served from. Compiled in; nothing here is read at run time.
#pragma once

#include <string_view>

#include "base/version.h"

namespace pelko::host {

inline constexpr std::string_view kProductName = "Pelko";
inline constexpr std::string_view kVersion = kProgramVersion;
// The application icon's name in the icon theme, as the desktop entry gives
// it: an installed program's window carries the same mark as its launcher.
inline constexpr std::string_view kIconName = "app.tesmaron.desktop";

// The page is served under a scheme of its own, registered as secure so that
// Web Crypto and crypto.randomUUID are available.
inline constexpr std::string_view kAppScheme = "pelko";
inline constexpr std::string_view kAppOrigin = "pelko://localhost";

struct WindowRecord {
  std::string_view label = "main";
  std::string_view url = "index.html";
  std::string_view title = kProductName;
  int width = 1320;
  int height = 860;
  int min_width = 1024;
  int min_height = 680;
  bool center = true;
  bool resizable = true;
};

inline constexpr WindowRecord kMainWindow{};

}  // namespace pelko::host
