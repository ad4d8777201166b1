#include "engine/render/Window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

#include "engine/io/Application.h"
#include "engine/io/EventPump.h"
#include "engine/io/Log.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const WindowSettings& s) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Warning(std::string("No display for a window (SDL: ") + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s.msaaSamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s.msaaSamples);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* win =
      SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
  if (!win) {
    Log::Warning(std::string("Could not open a window (SDL: ") + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    Log::Warning(std::string("No OpenGL 3.3 core context (SDL: ") + SDL_GetError() + ")");
    SDL_DestroyWindow(win);
    return nullptr;
  }
  glewExperimental = GL_TRUE;
  GLenum err = glewInit();
  // GLEW may report a harmless GL error from its extension probe on core profiles.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (err != GLEW_OK && err != GLEW_ERROR_NO_GLX_DISPLAY) {
    Log::Warning(std::string("GLEW could not load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(err)));
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(win);
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->mWindow = win;
  w->mContext = ctx;
  w->mFullScreen = s.fullScreen;
  SDL_GL_GetDrawableSize(win, &w->mWidth, &w->mHeight);
  const GLubyte* r = glGetString(GL_RENDERER);
  w->mGlRenderer = r ? reinterpret_cast<const char*>(r) : "unknown";
  w->SetVSync(QualitySettings::vSyncCount());
  Window* self = w.get();
  w->mListener = EventPump::AddListener([self](const SDL_Event& e) { self->OnEvent(e); });
  const char* driver = SDL_GetCurrentVideoDriver();
  Log::Info("Window " + std::to_string(w->mWidth) + "x" + std::to_string(w->mHeight) + " on " + w->mGlRenderer +
            " (video driver " + (driver ? driver : "none") + ")");
  return w;
}

Window::~Window() {
  if (mListener) EventPump::RemoveListener(mListener);
  if (mContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
  if (mWindow) SDL_DestroyWindow(mWindow);
  // SDL's video stays up once started: closing the display would unload Mesa's driver with what it still
  // holds, which leak checkers then cannot attribute. Another window may open later in the same process.
}

void Window::OnEvent(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(mWindow)) {
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
      SDL_GL_GetDrawableSize(mWindow, &mWidth, &mHeight);
    else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
      mCloseRequested = true;
      // The close button quits the way the menu's quit does (the saves are written on the way out), whether
      // or not SDL follows it with its own quit event.
      Application::Quit();
    }
  }
}

void Window::SetFullScreen(bool on) {
  if (on == mFullScreen) return;
  if (SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Could not change full screen: ") + SDL_GetError());
    return;
  }
  mFullScreen = on;
  SDL_GL_GetDrawableSize(mWindow, &mWidth, &mHeight);
}

void Window::SetSize(int w, int h) {
  SDL_SetWindowSize(mWindow, w, h);
  SDL_GL_GetDrawableSize(mWindow, &mWidth, &mHeight);
}

void Window::SetVSync(int count) {
  if (SDL_GL_SetSwapInterval(count > 0 ? 1 : 0) != 0 && count > 0) SDL_GL_SetSwapInterval(0);
  mVSyncRefreshHz = 0;
  if (SDL_GL_GetSwapInterval() != 0) {
    SDL_DisplayMode m;
    const int display = SDL_GetWindowDisplayIndex(mWindow);
    // An unknown rate reads as 60, the common case; it only bounds how fast a vsync that does not wait runs.
    mVSyncRefreshHz = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &m) == 0 && m.refresh_rate > 0
                          ? m.refresh_rate
                          : 60;
  }
}

void Window::SetTitle(const std::string& t) { SDL_SetWindowTitle(mWindow, t.c_str()); }

std::vector<Resolution> Window::DisplayModes() const {
  std::vector<Resolution> out;
  int display = SDL_GetWindowDisplayIndex(mWindow);
  int n = SDL_GetNumDisplayModes(display < 0 ? 0 : display);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display < 0 ? 0 : display, i, &m) != 0) continue;
    Resolution r{m.w, m.h, m.refresh_rate};
    bool dup = false;
    for (const auto& o : out) dup |= o == r;
    if (!dup) out.push_back(r);
  }
  // SDL lists the largest first; menus step from the smallest.
  std::reverse(out.begin(), out.end());
  if (out.empty()) out.push_back({mWidth, mHeight, 60});
  return out;
}

Resolution Window::DesktopMode() const {
  SDL_DisplayMode m;
  int display = SDL_GetWindowDisplayIndex(mWindow);
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &m) != 0) return {mWidth, mHeight, 60};
  return {m.w, m.h, m.refresh_rate};
}

void Window::Swap() { SDL_GL_SwapWindow(mWindow); }

}  // namespace engine
