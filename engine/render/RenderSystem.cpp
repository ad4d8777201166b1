#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
RenderSystem* gCurrent = nullptr;

// Hooks name their render system by number, so a hook left in a world that outlived its render system
// does nothing (a captured pointer would dangle; a captured shared_ptr would allocate on every frame).
std::vector<RenderSystem*>& Systems() {
  static std::vector<RenderSystem*> s;
  return s;
}
RenderSystem* SystemById(size_t id) { return id < Systems().size() ? Systems()[id] : nullptr; }

// Draws nothing; keeps what a picture read back would show.
class HeadlessRenderSystem final : public RenderSystem {
public:
  HeadlessRenderSystem(int w, int h) { SetHeadlessSize(w, h); }
  bool headless() const override { return true; }
  void RenderCamera(Camera& camera) override {
    if (const auto& t = camera.targetTexture()) {
      if (camera.clearFlags() != CameraClearFlags::Depth && camera.clearFlags() != CameraClearFlags::Nothing)
        t->SetHeadlessClearColor(camera.backgroundColor());
    }
    ++mStats.camerasRendered;
  }
  bool ReadPixels(const RenderTexture* target, RectInt r, Color32* out) override {
    int w = target ? target->width() : width(), h = target ? target->height() : height();
    if (r.x < 0 || r.y < 0 || r.x + r.width > w || r.y + r.height > h) return false;
    Color32 c = Color32::FromColor(target ? target->headlessClearColor() : mScreenClear);
    std::fill(out, out + static_cast<size_t>(r.width) * static_cast<size_t>(r.height), c);
    return true;
  }

protected:
  void RenderScreenCameras(const std::shared_ptr<RenderTexture>& target) override {
    RenderSystem::RenderScreenCameras(target);
    // The screen shows the lowest camera's clear colour.
    Camera* first = nullptr;
    for (Camera* c : Camera::allCameras())
      if (!c->targetTexture() && (!first || c->depth() < first->depth())) first = c;
    if (first) {
      mScreenClear = first->backgroundColor();
      if (target) target->SetHeadlessClearColor(mScreenClear);
    }
  }

private:
  Color mScreenClear = Color::black();
};
}  // namespace

std::unique_ptr<RenderSystem> CreateGLRenderSystem(const WindowSettings& settings);  // gl/GLRenderer.cpp

RenderSystem::RenderSystem() : mPrevious(gCurrent) {
  gCurrent = this;
  mId = Systems().size();
  Systems().push_back(this);
}

RenderSystem::~RenderSystem() {
  Detach();
  Systems()[mId] = nullptr;
  if (gCurrent == this) gCurrent = mPrevious;
}

RenderSystem* RenderSystem::Current() { return gCurrent; }

std::unique_ptr<RenderSystem> RenderSystem::CreateHeadless(int width, int height) {
  return std::make_unique<HeadlessRenderSystem>(width, height);
}

std::unique_ptr<RenderSystem> RenderSystem::CreateWindowed(const WindowSettings& settings) {
  return CreateGLRenderSystem(settings);
}

int RenderSystem::width() const { return mWindow ? mWindow->width() : mHeadlessW; }
int RenderSystem::height() const { return mWindow ? mWindow->height() : mHeadlessH; }

void RenderSystem::Attach(World& world) {
  Detach();
  mWorld = &world;
  size_t id = mId;
  mRenderHook = world.AddHook(FramePhase::Render, [id] {
    if (RenderSystem* rs = SystemById(id); rs && rs->mWorld == World::TryGet()) rs->RenderFrame();
  });
  // The frame is shown as the next one starts: every GUI pass of this frame has drawn by then, whichever
  // order their hooks were added in.
  mPresentHook = world.AddHook(FramePhase::Input, [id] {
    if (RenderSystem* rs = SystemById(id); rs && rs->mWorld == World::TryGet()) rs->Present();
  });
}

void RenderSystem::Detach() {
  if (!mWorld) return;
  // The world may already be gone (a test that destroyed it first): only touch it while it is current. Hooks
  // left behind do nothing once this render system is gone.
  if (World::TryGet() == mWorld) {
    mWorld->RemoveHook(mRenderHook);
    mWorld->RemoveHook(mPresentHook);
  }
  mWorld = nullptr;
}

void RenderSystem::RenderFrame() {
  ++mFrame;
  Renderer::SetRenderedFrame(mFrame);
  mStats = RenderStats();
  RenderScreenCameras(nullptr);
}

void RenderSystem::RenderScreenCameras(const std::shared_ptr<RenderTexture>& target) {
  // Depth order; equal depths keep a stable order by instance id.
  static std::vector<Camera*> order;
  order.assign(Camera::allCameras().begin(), Camera::allCameras().end());
  std::sort(order.begin(), order.end(), [](Camera* a, Camera* b) {
    if (a->depth() != b->depth()) return a->depth() < b->depth();
    return a->GetInstanceID() < b->GetInstanceID();
  });
  for (Camera* c : order) {
    if (target && c->targetTexture()) continue;  // a capture takes only what reaches the screen
    if (target) {
      std::shared_ptr<RenderTexture> own = c->targetTexture();
      c->SetTargetTexture(target);
      RenderCamera(*c);
      c->SetTargetTexture(own);
    } else {
      RenderCamera(*c);
    }
  }
}

std::shared_ptr<Texture2D> RenderSystem::CaptureFrame(int superSize) {
  superSize = std::clamp(superSize, 1, 8);
  int w = width() * superSize, h = height() * superSize;
  auto rt = std::make_shared<RenderTexture>(w, h, 24);
  RenderScreenCameras(rt);
  auto tex = std::make_shared<Texture2D>(w, h);
  std::shared_ptr<RenderTexture> before = RenderTexture::active();
  RenderTexture::SetActive(rt);
  tex->ReadPixels({0, 0, w, h}, 0, 0);
  RenderTexture::SetActive(before);
  rt->Release();
  return tex;
}

bool RenderSystem::CaptureScreenshot(const std::string& path, int superSize) {
  std::shared_ptr<Texture2D> tex = CaptureFrame(superSize);
  std::vector<uint8_t> png = tex->EncodeToPNG();
  if (png.empty()) {
    Log::Error("CaptureScreenshot: could not encode the picture for " + path);
    return false;
  }
  return WriteFileAtomic(path, std::string(png.begin(), png.end()));
}

}  // namespace engine
