// The headless renderer: the same objects and calls as with a window, nothing drawn.
#include <gtest/gtest.h>

#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

TEST(RenderHeadless, FramesRunEveryCameraAndKeepTargetsCleared) {
  World world;
  auto rs = RenderSystem::CreateHeadless(640, 360);
  rs->Attach(world);
  EXPECT_TRUE(rs->headless());
  EXPECT_EQ(RenderSystem::Current(), rs.get());
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_EQ(Screen::height(), 360);

  auto* a = world.CreateObject("A")->AddComponent<Camera>();
  auto* b = world.CreateObject("B")->AddComponent<Camera>();
  auto rt = std::make_shared<RenderTexture>(32, 16, 0);
  b->SetTargetTexture(rt);
  b->SetClearFlags(CameraClearFlags::SolidColor);
  b->SetBackgroundColor({1, 0, 0, 1});
  a->SetBackgroundColor({0, 1, 0, 1});
  world.Step();
  EXPECT_EQ(rs->stats().camerasRendered, 2);

  RenderTexture::SetActive(rt);
  Texture2D t(32, 16);
  t.ReadPixels({0, 0, 32, 16}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(t.GetPixel32(5, 5), Color32(255, 0, 0, 255));

  // A capture is the screen's size times the factor and shows the lowest camera's clear colour.
  auto shot = rs->CaptureFrame(2);
  EXPECT_EQ(shot->width(), 1280);
  EXPECT_EQ(shot->height(), 720);
  EXPECT_EQ(shot->GetPixel32(0, 0), Color32(0, 255, 0, 255));

  // A rectangle outside the target is refused.
  LogCapture cap;
  RenderTexture::SetActive(rt);
  Texture2D big(64, 64);
  big.ReadPixels({0, 0, 64, 64}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "outside the render target"));
  rs->Detach();
}

TEST(RenderHeadless, ScreenshotIsAReadablePng) {
  World world;
  auto rs = RenderSystem::CreateHeadless(200, 100);
  world.CreateObject("Cam")->AddComponent<Camera>()->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
  std::string path = ::testing::TempDir() + "/headless_shot.png";
  ASSERT_TRUE(rs->CaptureScreenshot(path, 1));
  auto bytes = ReadFile(path);
  ASSERT_TRUE(bytes);
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(*bytes));
  EXPECT_EQ(back.width(), 200);
  EXPECT_EQ(back.height(), 100);
  EXPECT_EQ(back.GetPixel32(3, 3), Color32::FromColor({0.2f, 0.4f, 0.6f, 1}));
}

// With no render system at all, cameras still answer and a render leaves the target cleared.
TEST(RenderHeadless, ComponentsWorkWithoutARenderSystem) {
  ASSERT_EQ(RenderSystem::Current(), nullptr);
  World world;
  auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
  auto rt = std::make_shared<RenderTexture>(8, 8);
  cam->SetTargetTexture(rt);
  cam->SetBackgroundColor({0, 0, 1, 1});
  cam->Render();
  RenderTexture::SetActive(rt);
  Texture2D t(8, 8);
  t.ReadPixels({0, 0, 8, 8}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(0, 0, 255, 255));
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_FALSE(Screen::fullScreen());
  EXPECT_EQ(Screen::resolutions().size(), 1u);
}

// A world that outlives its render system, or that the render system has moved on from, is not drawn by it.
TEST(RenderHeadless, HooksFollowTheAttachedWorld) {
  World a;
  auto* cam = a.CreateObject("Cam")->AddComponent<Camera>();
  auto rt = std::make_shared<RenderTexture>(4, 4);
  cam->SetTargetTexture(rt);
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  auto drawnWith = [&](Color c) {
    rt->SetHeadlessClearColor(Color::clear());
    cam->SetBackgroundColor(c);
    a.Step();
    return rt->headlessClearColor() == c;
  };
  {
    auto rs = RenderSystem::CreateHeadless();
    rs->Attach(a);
    EXPECT_TRUE(drawnWith(Color::red()));
    World b;
    rs->Attach(b);  // a is not current here, so its hooks stay behind
    EXPECT_FALSE(drawnWith(Color::green())) << "a is no longer the attached world";
    rs->Detach();
  }
  EXPECT_FALSE(drawnWith(Color::blue())) << "the render system is gone; the hook left in a does nothing";
}

}  // namespace
}  // namespace engine
