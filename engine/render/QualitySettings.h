// Quality levels and screen settings.
//
// Level 0 ("Good") is full quality: soft shadows from a 2048 map, bloom allowed, 4x antialiasing. Level 1
// ("Fast") is the low-quality mode the game offers on slow machines: hard shadows from a 1024 map over a
// shorter distance, no antialiasing. Setting a level applies its values; the values can then be changed one
// by one.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

class QualitySettings {
public:
  static const std::vector<std::string>& names();
  static int GetQualityLevel();
  // Out-of-range levels are clamped, with a log line.
  static void SetQualityLevel(int level);

  static float shadowDistance();
  static void SetShadowDistance(float d);
  static ShadowQuality shadows();
  static void SetShadows(ShadowQuality q);
  static int shadowResolution();  // pixels per side of the sun's shadow map
  static void SetShadowResolution(int px);
  static int antiAliasing();  // 0, 2, 4 or 8 samples
  static void SetAntiAliasing(int samples);
  static int pixelLightCount();  // point lights per frame
  static void SetPixelLightCount(int n);
  // 0 = off, 1 = every vertical blank. Applied to the window at once.
  static int vSyncCount();
  static void SetVSyncCount(int n);

  static void Reset();  // level 0, vsync on
};

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
  friend bool operator==(const Resolution& a, const Resolution& b) {
    return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate;
  }
};

// The screen: the window's drawable size, full-screen state and the display's modes. Headless, a fixed
// virtual screen (1280 x 720 unless the render system was made with another size).
class Screen {
public:
  static int width();
  static int height();
  static bool fullScreen();
  static void SetFullScreen(bool on);
  // The display's modes, smallest first; headless, the virtual screen's size alone.
  static std::vector<Resolution> resolutions();
  static Resolution currentResolution();
  static void SetResolution(int width, int height, bool fullScreen);
  static float dpi();
};

}  // namespace engine
