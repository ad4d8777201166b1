// The game window: SDL2 with an OpenGL 3.3 core context (through GLEW). Resizable, full screen (desktop
// resolution) on request, vsync from QualitySettings. Listens to the event pump for resizes and closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/QualitySettings.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowSettings {
  std::string title = "Sunward";
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
  bool resizable = true;
  bool hidden = false;  // benchmarks and tests draw without showing a window
  int msaaSamples = 0;  // multisampled default framebuffer (off-screen effects use their own)
};

class Window {
public:
  // Null (with a log line saying why) when no display or no GL 3.3 core context is available.
  static std::unique_ptr<Window> Open(const WindowSettings& s);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int width() const { return mWidth; }  // drawable pixels
  int height() const { return mHeight; }
  bool fullScreen() const { return mFullScreen; }
  void SetFullScreen(bool on);
  void SetSize(int w, int h);
  void SetVSync(int count);
  // The display's refresh rate while vsync is on, 0 while it is off (the frame pacer's bound).
  int vsyncRefreshRate() const { return mVSyncRefreshHz; }
  void SetTitle(const std::string& t);
  std::vector<Resolution> DisplayModes() const;
  Resolution DesktopMode() const;
  bool closeRequested() const { return mCloseRequested; }
  void Swap();
  SDL_Window* sdlWindow() const { return mWindow; }
  const std::string& glRenderer() const { return mGlRenderer; }

private:
  Window() = default;
  void OnEvent(const SDL_Event& e);
  SDL_Window* mWindow = nullptr;
  void* mContext = nullptr;
  int mWidth = 0, mHeight = 0;
  bool mFullScreen = false;
  bool mCloseRequested = false;
  int mVSyncRefreshHz = 0;
  int mListener = 0;
  std::string mGlRenderer;
};

}  // namespace engine
