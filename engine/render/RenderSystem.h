// The renderer. The app (or a test) makes one and attaches it to the world; every frame, in the render
// phase, each enabled camera draws in depth order, then image effects run and, at the end of the frame,
// the window shows the picture. The headless form keeps the same objects and draws nothing: cameras only
// clear their target's stand-in colour, so pictures read back headless are flat.
//
//   auto rs = engine::RenderSystem::CreateWindowed({});   // null if no display: fall back to headless
//   if (!rs) rs = engine::RenderSystem::CreateHeadless();
//   rs->Attach(world);
//
// Without any RenderSystem the render components still keep their state; nothing draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace engine {

class World;
class Camera;

struct RenderStats {
  int drawCalls = 0;  // GL draw calls, shadow pass included
  int shadowDrawCalls = 0;
  int visibleRenderers = 0;
  int shadowCasters = 0;
  int shadowMapsDrawn = 0;  // whole maps: the map is kept while nothing it shows has changed
  int shadowTilesDrawn = 0;  // tiles of the map drawn again (a whole map is all of them)
  int64_t triangles = 0;
  int camerasRendered = 0;
};

class RenderSystem {
public:
  virtual ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The render system in use (the last one made and not yet destroyed), or null.
  static RenderSystem* Current();
  static std::unique_ptr<RenderSystem> CreateHeadless(int width = 1280, int height = 720);
  // Opens a window and a GL 3.3 core context. Null (logged) when that is impossible.
  static std::unique_ptr<RenderSystem> CreateWindowed(const WindowSettings& settings);

  virtual bool headless() const = 0;
  Window* window() const { return mWindow.get(); }
  // The screen: the window's drawable size, or the headless virtual size.
  virtual int width() const;
  virtual int height() const;
  void SetHeadlessSize(int w, int h) { mHeadlessW = w, mHeadlessH = h; }

  // Draws every enabled camera at the world's render phase and shows the frame at its end. One world at a
  // time; attaching again moves to the new world.
  void Attach(World& world);
  void Detach();

  // All enabled cameras, in depth order, to their targets.
  void RenderFrame();
  // One camera now (Camera::Render comes here).
  virtual void RenderCamera(Camera& camera) = 0;
  // Shows the drawn frame (swaps the window's buffers).
  virtual void Present() {}
  // Waits until the GPU has finished (benchmarks).
  virtual void Finish() {}

  // Reads pixels of a target (null: the screen) into out (width x height, bottom row first). False when
  // the rectangle lies outside the target.
  virtual bool ReadPixels(const RenderTexture* target, RectInt rect, Color32* out) = 0;
  // Draws every camera that draws to the screen again into an image superSize times the screen's size and
  // returns it. Headless, the image is cleared to the first camera's background colour.
  std::shared_ptr<Texture2D> CaptureFrame(int superSize = 1);
  // CaptureFrame, then PNG, written atomically to path. False (logged) on failure.
  bool CaptureScreenshot(const std::string& path, int superSize = 1);

  const RenderStats& stats() const { return mStats; }

protected:
  RenderSystem();
  // Draws all screen cameras into target (null: the screen).
  virtual void RenderScreenCameras(const std::shared_ptr<RenderTexture>& target);
  RenderStats mStats;
  std::unique_ptr<Window> mWindow;
  int mHeadlessW = 1280, mHeadlessH = 720;
  int64_t mFrame = 0;

private:
  World* mWorld = nullptr;
  size_t mId = 0;
  int mRenderHook = 0, mPresentHook = 0;
  RenderSystem* mPrevious = nullptr;
};

}  // namespace engine
