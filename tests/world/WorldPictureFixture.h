// A built-in world as the player sees it, for pictures: entered as a run enters it (its own sky colours, sun,
// ambient, fog, clouds and water; nothing is forced here), flown by the scripted pilot, and drawn in a hidden
// window from the craft's own camera. Without a display with OpenGL 3.3 core there is no window and the
// caller skips.
//
//   if (!OpenWindow()) GTEST_SKIP() << "no display";
//   EnterWorld("fish");
//   FlyUntil([&] { return CraftX() > 3000; }, 60 * 30);
//   std::shared_ptr<engine::Texture2D> shot = Picture("fish.png");
//   ExpectTheWorldsSkyAtTheTop(*shot);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "ScriptedPilot.h"
#include "core/SunPivot.h"
#include "engine/io/File.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/HiddenWindow.h"

namespace field_test {

// What a picture looks like as a whole: its mean brightness, how red it is against green and blue, and how
// much its brightness varies (a blank frame has none).
struct PictureLook {
  double luma = 0, redness = 0, lumaSpread = 0;
};

inline PictureLook MeasurePicture(const engine::Texture2D& t) {
  PictureLook l;
  double r = 0, g = 0, b = 0, sq = 0;
  for (const engine::Color32& c : t.GetPixels32()) {
    const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    r += c.r, g += c.g, b += c.b, sq += y * y;
  }
  const double n = std::max<double>(1, static_cast<double>(t.GetPixels32().size()));
  l.luma = (0.299 * r + 0.587 * g + 0.114 * b) / n;
  l.redness = r / std::max(1.0, g + b);
  l.lumaSpread = std::sqrt(std::max(0.0, sq / n - l.luma * l.luma));
  return l;
}

class WorldPictureTest : public FieldTest {
protected:
  void TearDown() override {
    mRender.reset();
    FieldTest::TearDown();
  }

  // The hidden window on the test's world, with the scene's own camera, sky and light left as they are.
  bool OpenWindow() {
    mRender = test_render::OpenHiddenWindow();
    if (mRender) mRender->Attach(*mWorld);
    return mRender != nullptr;
  }
  // A fresh run of the built-in world at a fixed day seed, its craft handed to the pilot.
  void EnterWorld(const std::string& name, int32_t seed = 1234) {
    engine::LogCapture quiet;
    world = FieldFlight::LoadWorld(name);
    ASSERT_TRUE(world) << name;
    ASSERT_TRUE(FieldFlight::StartRun(*game, world, seed)) << name;
    engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
    craft()->SetEnabled(true);
  }
  // The pilot flies until the condition holds, the craft dies or `frames` have passed; the frames are not
  // drawn on the way (the window draws only what a picture shows). True when the condition was met.
  bool FlyUntil(const std::function<bool()>& condition, int frames) {
    engine::LogCapture quiet;
    mRender->Detach();
    int n = 0;
    for (; n < frames && !condition() && !craft()->Dead(); ++n) {
      pilot.Steer(*craft());
      FlyFrames(1);
    }
    mRender->Attach(*mWorld);
    return condition();
  }
  float CraftX() const { return craft()->transform().position().x; }
  float SunAngle() const { return game->sunPivot() ? game->sunPivot()->SunAngle() : 0; }

  // Two drawn frames on (so what the last one changed is shown), then the window's frame, saved as a PNG in
  // the test's working folder.
  std::shared_ptr<engine::Texture2D> Picture(const std::string& file) {
    {
      engine::LogCapture quiet;
      for (int i = 0; i < 2; ++i) {
        pilot.Steer(*craft());
        FlyFrames(1);
      }
    }
    std::shared_ptr<engine::Texture2D> shot = mRender->CaptureFrame();
    EXPECT_TRUE(shot) << file;
    if (!shot) return shot;
    std::vector<uint8_t> png = shot->EncodeToPNG();
    EXPECT_FALSE(png.empty()) << file;
    EXPECT_TRUE(engine::WriteFileAtomic(file, std::string(png.begin(), png.end()))) << file;
    return shot;
  }

  // The sky's tint the world's colour keys give at the sun's angle now, as the sun blends them.
  engine::Color WorldSkyTint() const {
    const std::vector<SkyColorMoment>& keys = world->skyColors;
    if (keys.empty()) return {0.5f, 0.5f, 0.5f, 1};
    const float angle = SunAngle();
    size_t lo = 0;
    while (lo + 1 < keys.size() && keys[lo + 1].mTime <= angle) ++lo;
    const size_t hi = std::min(lo + 1, keys.size() - 1);
    const float span = keys[hi].mTime - keys[lo].mTime;
    const float t = hi == lo || span == 0 ? 0.0f : std::clamp((angle - keys[lo].mTime) / span, 0.0f, 1.0f);
    return engine::Color::Lerp(keys[lo].mSkyColor.ToColor(), keys[hi].mSkyColor.ToColor(), t);
  }

  // How much of the picture's top row is the world's sky: between the sky material's horizon and zenith
  // colours, each tinted by the world's own key at this hour, with a little leeway, and brighter only by
  // what the camera's bloom can add over a bright sky. A share from 0 to 1; -1 when there is no sky.
  float TopRowInTheWorldsSky(const engine::Texture2D& shot, std::string* why = nullptr) const {
    const std::shared_ptr<engine::Material>& sky = engine::RenderSettings::skybox();
    if (!sky) return -1;
    const engine::Color tint = WorldSkyTint();
    const engine::Color zenith = sky->GetColor("_SkyColor"), horizon = sky->GetColor("_HorizonColor");
    float lo[3], hi[3], brightest = 0;
    for (int c = 0; c < 3; ++c) {
      const float a = std::clamp(zenith[c] * tint[c] * 2, 0.0f, 1.0f) * 255;
      const float b = std::clamp(horizon[c] * tint[c] * 2, 0.0f, 1.0f) * 255;
      lo[c] = std::min(a, b) - kSkyLeeway;
      hi[c] = std::max(a, b) + kSkyLeeway;
      brightest = std::max(brightest, std::max(a, b));
    }
    if (engine::Camera* cam = engine::Camera::main())
      if (engine::Bloom* bloom = cam->gameObject().GetComponent<engine::Bloom>(); bloom && bloom->enabled())
        if (brightest > bloom->threshold * 255)
          for (float& h : hi) h += bloom->intensity * 255;
    const int top = shot.height() - 1;
    int inSky = 0;
    for (int x = 0; x < shot.width(); ++x) {
      const engine::Color32 p = shot.GetPixel32(x, top);
      const float v[3] = {static_cast<float>(p.r), static_cast<float>(p.g), static_cast<float>(p.b)};
      bool in = true;
      for (int c = 0; c < 3; ++c) in = in && v[c] >= lo[c] && v[c] <= hi[c];
      inSky += in ? 1 : 0;
    }
    if (why) {
      const engine::Color32 mid = shot.GetPixel32(shot.width() / 2, top);
      *why = "tint " + std::to_string(tint.r) + " " + std::to_string(tint.g) + " " + std::to_string(tint.b) +
             "; r g b expected within [" + std::to_string(lo[0]) + " " + std::to_string(hi[0]) + "] [" +
             std::to_string(lo[1]) + " " + std::to_string(hi[1]) + "] [" + std::to_string(lo[2]) + " " +
             std::to_string(hi[2]) + "]; the middle of the top row is " + std::to_string(mid.r) + " " +
             std::to_string(mid.g) + " " + std::to_string(mid.b);
    }
    return static_cast<float>(inSky) / static_cast<float>(std::max(1, shot.width()));
  }
  // Most of the top row is the world's sky; buildings may stand into the top of the frame, so not all.
  void ExpectTheWorldsSkyAtTheTop(const engine::Texture2D& shot, const std::string& what) const {
    std::string why;
    const float share = TopRowInTheWorldsSky(shot, &why);
    EXPECT_GT(share, 0.5f) << what << ": the top row is the world's sky (" << why << ")";
  }
  // The sun's disc, where it is in the frame and no building stands before it, shows its own colour (no
  // darker than its material's, the bloom may brighten it), not the fog's or the sky's: it stands beyond
  // the fog.
  void ExpectTheSunShows(const engine::Texture2D& shot, const std::string& what) const {
    SunPivot* pivot = game->sunPivot();
    engine::SceneObject* sun = pivot ? pivot->mSun.Get() : nullptr;
    engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(sun && cam) << what;
    const engine::Vector3 from = cam->transform().position(), to = sun->transform().position();
    const engine::Vector3 at = cam->WorldToScreenPoint(to);
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const bool inFrame = at.z > 0 && x >= 0 && y >= 0 && x < shot.width() && y < shot.height();
    if (!inFrame || engine::Physics::Raycast(from, (to - from).normalized(), nullptr, (to - from).magnitude(),
                                             1 << GameState::LAYER_BUILDINGS)) {
      std::cout << "[ picture  ] " << what << ": the sun is " << (inFrame ? "behind a building" : "out of the frame")
                << "\n";
      return;
    }
    auto* body = sun->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(body && body->sharedMaterial()) << what;
    const engine::Color32 want = engine::Color32::FromColor(body->sharedMaterial()->color());
    const engine::Color32 px = shot.GetPixel32(x, y);
    EXPECT_TRUE(px.r + 12 >= want.r && px.g + 12 >= want.g && px.b + 12 >= want.b)
        << what << ": the sun's disc at " << x << "," << y << " is " << int(px.r) << " " << int(px.g) << " "
        << int(px.b) << ", its colour " << int(want.r) << " " << int(want.g) << " " << int(want.b);
  }
  // Not a blank frame: its brightness varies over the picture, and it is neither black nor white.
  static void ExpectNotBlank(const PictureLook& l, const std::string& what) {
    EXPECT_GT(l.lumaSpread, 6) << what << ": the picture shows something";
    EXPECT_GT(l.luma, 10) << what;
    EXPECT_LT(l.luma, 245) << what;
  }

  static constexpr float kSkyLeeway = 14;
  std::unique_ptr<engine::RenderSystem> mRender;
  std::shared_ptr<WorldDefinition> world;
  ScriptedPilot pilot;
};

}  // namespace field_test
