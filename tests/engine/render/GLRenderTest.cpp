// The GL renderer on a real display (Xvfb in CI: scripts/test.sh runs the tests under xvfb-run). Skipped
// when no window can be opened.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <SDL.h>

#include "engine/io/Application.h"
#include "engine/io/EventPump.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffects.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Projector.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"
#include "tests/engine/render/HiddenWindow.h"

namespace engine {
namespace {

float Luma(Color32 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The mean luma of a 5 x 5 block around a pixel.
float BlockLuma(const Texture2D& t, int x, int y) {
  float sum = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) sum += Luma(t.GetPixel32(x + dx, y + dy));
  return sum / 25.0f;
}

// Slab test of a ray against a box.
bool RayHitsBox(Vector3 o, Vector3 d, const Bounds& b, float maxT) {
  float t0 = 0, t1 = maxT;
  for (int i = 0; i < 3; ++i) {
    float lo = b.min()[i], hi = b.max()[i];
    if (std::fabs(d[i]) < 1e-8f) {
      if (o[i] < lo || o[i] > hi) return false;
      continue;
    }
    float a = (lo - o[i]) / d[i], c = (hi - o[i]) / d[i];
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return false;
  }
  return true;
}

// Pictures go to the test temp folder, or to $SUNWARD_RENDER_SHOTS when set (to look at them).
std::string SaveShot(const Texture2D& t, const std::string& name) {
  std::string dir = ::testing::TempDir();
  if (const char* d = std::getenv("SUNWARD_RENDER_SHOTS")) dir = d;
  std::string path = dir + "/" + name;
  std::vector<uint8_t> png = t.EncodeToPNG();
  WriteFileAtomic(path, std::string(png.begin(), png.end()));
  return path;
}

class GLRender : public ::testing::Test {
protected:
  void SetUp() override {
    RenderSettings::Reset();
    QualitySettings::Reset();
    rs = test_render::OpenHiddenWindow();
    if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
    rs->Attach(world);
  }
  void TearDown() override {
    if (rs) rs->Detach();
  }

  // Buildings are the renderers on layer 10; their boxes decide what is in shadow.
  std::vector<Bounds> BuildingBoxes() {
    std::vector<Bounds> boxes;
    for (auto* r : world.FindObjectsOfType<MeshRenderer>())
      if (r->gameObject().layer() == 10) boxes.push_back(r->bounds());
    return boxes;
  }

  // The main camera, clearing to black, 10 units before a square wall of the given size and material.
  SceneObject* CameraBeforeAWall(float size, std::shared_ptr<Material> material) {
    auto* camObj = world.CreateObject("Cam");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    cam->SetBackgroundColor({0, 0, 0, 1});
    auto* wall = world.CreateObject("Wall");
    wall->transform().SetPosition({0, 0, 10});
    wall->transform().SetLocalScale({size, size, 1});
    wall->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Quad));
    wall->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return camObj;
  }

  World world;
  std::unique_ptr<RenderSystem> rs;
};

// The test scene: a few hundred buildings on a ground plane under a low sun, with fog, a sky, a text sign and
// a particle burst. The picture must show something, and the ground must be darker in a building's shadow
// than in the sun.
TEST_F(GLRender, SceneShowsShadowsOnTheGround) {
  ASSERT_GE(world.LoadScene("RenderTest"), 0);
  for (int i = 0; i < 20; ++i) world.Step();  // the burst is in the air by now
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Light* sun = RenderSettings::sun();
  ASSERT_NE(sun, nullptr);
  ASSERT_TRUE(RenderSettings::fog());
  auto* burst = world.Find("Burst")->GetComponent<ParticleSystem>();
  ASSERT_NE(burst, nullptr);
  EXPECT_GT(burst->particleCount(), 100);
  std::vector<Bounds> boxes = BuildingBoxes();
  ASSERT_GT(boxes.size(), 300u);

  std::shared_ptr<Texture2D> shot = rs->CaptureFrame(1);
  ASSERT_EQ(shot->width(), 1280);
  ASSERT_EQ(shot->height(), 720);
  ASSERT_FALSE(shot->EncodeToPNG().empty());
  std::cout << "picture: " << SaveShot(*shot, "RenderTest.png") << "\n";

  // Not blank: the luma varies and many colours appear.
  double sum = 0, sum2 = 0;
  std::vector<bool> seen(1 << 15);
  int distinct = 0;
  for (const Color32& c : shot->GetPixels32()) {
    float l = Luma(c);
    sum += l, sum2 += static_cast<double>(l) * l;
    int key = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
    if (!seen[static_cast<size_t>(key)]) seen[static_cast<size_t>(key)] = true, ++distinct;
  }
  double n = static_cast<double>(shot->GetPixels32().size());
  double stddev = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
  EXPECT_GT(stddev, 12.0) << "the picture is (nearly) flat";
  EXPECT_GT(distinct, 150) << "the picture has too few colours";

  // Ground probes: points on the ground the camera sees directly, well inside the frame, one in the tower's
  // shadow and one in full sun, each with a margin of 20 units of the same kind around it.
  Vector3 toSun = -sun->transform().forward();
  auto shaded = [&](Vector3 p) {
    for (const Bounds& b : boxes)
      if (RayHitsBox(p + Vector3{0, 0.5f, 0}, toSun, b, 20000)) return true;
    return false;
  };
  auto visible = [&](Vector3 p, Vector2& px) {
    Vector3 s = cam->WorldToScreenPoint(p);
    if (s.z <= 0 || s.x < 40 || s.y < 40 || s.x > 1240 || s.y > 680) return false;
    Vector3 from = cam->transform().position();
    Vector3 d = p + Vector3{0, 0.5f, 0} - from;
    float len = d.magnitude();
    for (const Bounds& b : boxes)
      if (RayHitsBox(from, d / len, b, len - 1)) return false;
    px = {s.x, s.y};
    return true;
  };
  auto uniform = [&](Vector3 p, bool wantShade) {
    for (float dx : {-20.0f, 0.0f, 20.0f})
      for (float dz : {-20.0f, 0.0f, 20.0f})
        if (shaded(p + Vector3{dx, 0, dz}) != wantShade) return false;
    return true;
  };
  bool foundShade = false, foundSun = false;
  Vector2 shadePx, sunPx;
  for (float z = -300; z <= 420 && !(foundShade && foundSun); z += 10)
    for (float x = -320; x <= 320 && !(foundShade && foundSun); x += 10) {
      Vector3 p{x, 0, z};
      Vector2 px;
      if (!visible(p, px)) continue;
      if (!foundShade && uniform(p, true)) foundShade = true, shadePx = px;
      else if (!foundSun && uniform(p, false)) foundSun = true, sunPx = px;
    }
  ASSERT_TRUE(foundShade) << "no ground point in a shadow is in view";
  ASSERT_TRUE(foundSun) << "no sunlit ground point is in view";
  float inShade = BlockLuma(*shot, static_cast<int>(shadePx.x), static_cast<int>(shadePx.y));
  float inSun = BlockLuma(*shot, static_cast<int>(sunPx.x), static_cast<int>(sunPx.y));
  EXPECT_LT(inShade, inSun * 0.85f) << "shadow at (" << shadePx.x << ", " << shadePx.y << ") luma " << inShade
                                    << ", sun at (" << sunPx.x << ", " << sunPx.y << ") luma " << inSun;

  // Static geometry goes out in few calls: buildings share one mesh and three materials.
  rs->RenderFrame();
  EXPECT_GT(rs->stats().visibleRenderers, 100);
  EXPECT_LT(rs->stats().drawCalls, 30);
}

// Cameras draw into render textures; a picture read back shows what the camera saw, and a disabled
// camera draws only when asked.
// The shadow map is kept between frames and drawn again only where its casters changed; when the view moves
// far enough the map moves by whole tiles and keeps what it holds. Either way the picture is the one a whole
// new map gives.
TEST_F(GLRender, ShadowMapRedrawsOnlyWhatChangedAndShowsWhatAWholeMapShows) {
  ASSERT_GE(world.LoadScene("RenderTest"), 0);
  for (int i = 0; i < 20; ++i) world.Step();
  Light* sun = RenderSettings::sun();
  ASSERT_NE(sun, nullptr);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  auto frame = [&] {
    rs->RenderFrame();
    rs->Finish();
    return rs->stats();
  };
  // A whole new map for the scene as it stands: the sun turned away and back again.
  auto wholeMap = [&] {
    const Quaternion q = sun->transform().rotation();
    sun->transform().SetRotation(q * Quaternion::Euler(0, 2, 0));
    frame();
    sun->transform().SetRotation(q);
    EXPECT_EQ(frame().shadowMapsDrawn, 1);
    return rs->CaptureFrame(1);
  };
  auto differing = [](const Texture2D& a, const Texture2D& b) {
    int n = 0;
    for (size_t i = 0; i < a.GetPixels32().size(); ++i)
      n += std::fabs(Luma(a.GetPixels32()[i]) - Luma(b.GetPixels32()[i])) > 8;
    return n;
  };
  frame();  // the steps above drew the scene already
  RenderStats still = frame();
  EXPECT_EQ(still.shadowMapsDrawn, 0);
  EXPECT_EQ(still.shadowTilesDrawn, 0) << "nothing changed, nothing drawn";

  // One building moves: a few tiles of the map are drawn again, not the map.
  world.Find("Building003")->transform().Translate({6, 0, 0}, Space::World);
  RenderStats moved = frame();
  EXPECT_EQ(moved.shadowMapsDrawn, 0);
  EXPECT_GT(moved.shadowTilesDrawn, 0);
  EXPECT_LT(moved.shadowTilesDrawn, 16 * 16 / 8);
  std::shared_ptr<Texture2D> partial = rs->CaptureFrame(1);
  EXPECT_EQ(differing(*partial, *wholeMap()), 0);

  // The view slides sideways past the map's margin: the map moves by whole tiles.
  Transform& t = cam->transform();
  int slid = 0;
  RenderStats slide;
  for (; slid < 40; ++slid) {
    t.SetPosition(t.position() + t.right() * 25.0f);
    slide = frame();
    if (slide.shadowTilesDrawn > 0) break;
  }
  ASSERT_LT(slid, 40) << "the map never moved";
  EXPECT_EQ(slide.shadowMapsDrawn, 0);
  EXPECT_LT(slide.shadowTilesDrawn, 16 * 16 / 2);
  std::shared_ptr<Texture2D> shifted = rs->CaptureFrame(1);
  // Depths of a moved map were measured from another origin along the sun: a rare pixel on a shadow's edge may
  // round the other way.
  EXPECT_LT(differing(*shifted, *wholeMap()), 1280 * 720 / 500);
}

TEST_F(GLRender, CameraRendersIntoItsTargetTexture) {
  auto* camObj = world.CreateObject("Cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0, 0, 1, 1});
  cam->SetEnabled(false);
  auto rt = std::make_shared<RenderTexture>(128, 128, 16);
  cam->SetTargetTexture(rt);
  auto* quad = world.CreateObject("Quad");
  quad->transform().SetPosition({0, 0, 5});
  quad->transform().SetLocalScale({2, 2, 2});
  quad->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Quad));
  auto red = Material::Create("Unlit");
  red->SetColor({1, 0, 0, 1});
  quad->AddComponent<MeshRenderer>()->SetSharedMaterial(red);

  cam->Render();
  RenderTexture::SetActive(rt);
  Texture2D tex(128, 128);
  tex.ReadPixels({0, 0, 128, 128}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(tex.GetPixel32(64, 64), Color32(255, 0, 0, 255)) << "the quad faces the camera and fills the middle";
  EXPECT_EQ(tex.GetPixel32(2, 2), Color32(0, 0, 255, 255)) << "the corners show the clear colour";

  // A mirrored copy (negative scale, as reflections below the ground are made) still shows its front.
  quad->transform().SetLocalScale({-2, 2, 2});
  cam->Render();
  RenderTexture::SetActive(rt);
  tex.ReadPixels({0, 0, 128, 128}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(tex.GetPixel32(64, 64), Color32(255, 0, 0, 255));
}

// A colour overlay at full alpha covers the picture; a projector multiplies its decal into what it hits.
TEST_F(GLRender, OverlayAndProjectorChangeThePicture) {
  SceneObject* camObj = CameraBeforeAWall(20, Material::Create("Unlit"));

  auto* projObj = world.CreateObject("Decal");
  projObj->transform().SetPosition({0, 0, 0});
  auto* proj = projObj->AddComponent<Projector>();
  proj->SetFieldOfView(10);
  auto decal = Material::Create("Projector");
  auto green = std::make_shared<Texture2D>(4, 4);
  green->Fill(Color32(0, 255, 0, 255));
  decal->SetTexture("_ShadowTex", green);
  proj->SetMaterial(decal);

  std::shared_ptr<Texture2D> shot = rs->CaptureFrame();
  Color32 centre = shot->GetPixel32(640, 360);
  EXPECT_EQ(centre.g, 255);
  EXPECT_EQ(centre.r, 0) << "the decal multiplies green into the white wall";
  Color32 edge = shot->GetPixel32(100, 360);
  EXPECT_EQ(edge, Color32(255, 255, 255, 255)) << "outside the projector's cone the wall stays white";

  auto* overlay = camObj->AddComponent<ColorOverlay>();
  overlay->color = {1, 0, 1, 1};
  camObj->AddComponent<Bloom>();
  camObj->AddComponent<Antialiasing>();
  // Effects run in the order they sit on the camera: the overlay first, then bloom and antialiasing, which
  // leave a flat picture flat.
  shot = rs->CaptureFrame();
  EXPECT_EQ(shot->GetPixel32(640, 360), Color32(255, 0, 255, 255));
  EXPECT_EQ(shot->GetPixel32(5, 5), Color32(255, 0, 255, 255));
}

// A half-alpha overlay last on the camera mixes its colour into the finished picture however it was made:
// straight to the window, through multisampling, after bloom.
TEST_F(GLRender, AnOverlayLastOnTheCameraMixesIntoThePicture) {
  auto grey = Material::Create("Unlit");
  grey->SetColor("_Color", {0.4f, 0.4f, 0.4f, 1});
  SceneObject* camObj = CameraBeforeAWall(40, grey);
  auto* bloom = camObj->AddComponent<Bloom>();
  auto* overlay = camObj->AddComponent<ColorOverlay>();
  overlay->color = {0, 0, 1, 0.5f};
  struct Case {
    int samples;
    bool bloom;
  };
  for (Case c : {Case{0, false}, Case{4, false}, Case{0, true}, Case{4, true}}) {
    SCOPED_TRACE(::testing::Message() << c.samples << " samples, bloom " << c.bloom);
    QualitySettings::SetAntiAliasing(c.samples);
    bloom->SetEnabled(c.bloom);  // grey is under the bloom's threshold: it adds nothing
    std::shared_ptr<Texture2D> shot = rs->CaptureFrame();
    ASSERT_TRUE(shot);
    for (auto [x, y] : {std::pair{640, 360}, std::pair{3, 3}, std::pair{1276, 716}}) {
      const Color32 px = shot->GetPixel32(x, y);
      EXPECT_NEAR(px.r, 51, 1);
      EXPECT_NEAR(px.g, 51, 1);
      EXPECT_NEAR(px.b, 179, 1);
    }
  }
}

// A sky camera clears only depth: the sky covers every pixel the scene leaves, so nothing of an earlier
// frame (here a red one) shows through.
TEST_F(GLRender, TheSkyCoversWhatTheSceneLeavesOpen) {
  auto* camObj = world.CreateObject("Cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({1, 0, 0, 1});
  ASSERT_EQ(rs->CaptureFrame()->GetPixel32(5, 5), Color32(255, 0, 0, 255));
  RenderSettings::SetSkybox(Material::Create("Sky"));
  cam->SetClearFlags(CameraClearFlags::Skybox);
  for (int samples : {0, 4}) {
    SCOPED_TRACE(samples);
    QualitySettings::SetAntiAliasing(samples);
    std::shared_ptr<Texture2D> shot = rs->CaptureFrame();
    ASSERT_TRUE(shot);
    for (int y = 0; y < 720; y += 7)
      for (int x = 0; x < 1280; x += 7) {
        const Color32 px = shot->GetPixel32(x, y);
        ASSERT_FALSE(px.r == 255 && px.g == 0 && px.b == 0) << x << "," << y;
      }
  }
}

// The sky's colour by how high the view looks: the sky colour overhead, the ground's well below, from the
// horizon's toward it just below, and between horizon and zenith along the square root of the height (tint
// grey: the colours as set).
TEST_F(GLRender, TheSkyShadesByHowHighTheViewLooks) {
  auto* camObj = world.CreateObject("Cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::Skybox);
  auto sky = Material::Create("Sky");
  const Color skyC{0.2f, 0.4f, 0.9f, 1}, horizon{0.9f, 0.7f, 0.5f, 1}, ground{0.3f, 0.2f, 0.1f, 1};
  sky->SetColor("_SkyColor", skyC);
  sky->SetColor("_HorizonColor", horizon);
  sky->SetColor("_GroundColor", ground);
  RenderSettings::SetSkybox(sky);
  const struct {
    float pitch;  // degrees, down positive
    Color want;
  } cases[] = {
      {-90, skyC},
      {1, Color::Lerp(horizon, ground, 8 * std::sin(1 * Mathf::Deg2Rad))},
      {-30, Color::Lerp(horizon, skyC, std::sqrt(0.5f))},
      {30, ground},
      {3, Color::Lerp(horizon, ground, 8 * std::sin(3 * Mathf::Deg2Rad))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    camObj->transform().SetEulerAngles({c.pitch, 0, 0});
    std::shared_ptr<Texture2D> shot = rs->CaptureFrame();
    ASSERT_TRUE(shot);
    const Color32 px = shot->GetPixel32(640, 360), want = Color32::FromColor(c.want);
    EXPECT_NEAR(px.r, want.r, 3);
    EXPECT_NEAR(px.g, want.g, 3);
    EXPECT_NEAR(px.b, want.b, 3);
  }
}

// Fog takes an unlit wall far into it to the fog's colour, unless its material switches the fog off, as
// the sun's does: the sun stands beyond the fog, not in it.
TEST_F(GLRender, AnUnlitMaterialWithoutFogKeepsItsColourInDenseFog) {
  RenderSettings::SetFog(true);
  RenderSettings::SetFogMode(FogMode::ExponentialSquared);
  RenderSettings::SetFogDensity(0.5f);
  RenderSettings::SetFogColor({0.2f, 0.4f, 0.6f, 1});
  auto wall = Material::Create("Unlit");
  wall->SetColor("_Color", {1, 0.9f, 0.7f, 1});
  CameraBeforeAWall(40, wall);
  const struct {
    float fogSwitch;
    Color32 want;
  } cases[] = {{1, Color32::FromColor({0.2f, 0.4f, 0.6f, 1})}, {0, Color32::FromColor({1, 0.9f, 0.7f, 1})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fogSwitch);
    wall->SetFloat("_Fog", c.fogSwitch);
    std::shared_ptr<Texture2D> shot = rs->CaptureFrame();
    ASSERT_TRUE(shot);
    const Color32 px = shot->GetPixel32(640, 360);
    EXPECT_NEAR(px.r, c.want.r, 3);
    EXPECT_NEAR(px.g, c.want.g, 3);
    EXPECT_NEAR(px.b, c.want.b, 3);
  }
}

// A shadow fades out over the last 15 per cent of the shadow distance: full within it, gone beyond it, and
// part-way in between, by where the shaded point's depth falls.
TEST_F(GLRender, AShadowFadesOutTowardTheShadowDistance) {
  auto* camObj = world.CreateObject("Cam");
  camObj->transform().SetPosition({0, 20, -40});
  camObj->transform().LookAt({0, 0, 0});
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0, 0, 0, 1});
  auto* sunObj = world.CreateObject("Sun");
  sunObj->transform().SetEulerAngles({90, 0, 0});  // straight down
  auto* sun = sunObj->AddComponent<Light>();
  sun->SetType(LightType::Directional);
  sun->SetShadows(LightShadows::Hard);
  sun->SetShadowStrength(1);
  sun->SetIntensity(1);
  RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
  auto grey = Material::Create("Lit");
  grey->SetColor("_Color", {0.8f, 0.8f, 0.8f, 1});
  auto* ground = world.CreateObject("Ground");
  ground->transform().SetLocalScale({20, 1, 20});
  ground->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Plane));
  ground->AddComponent<MeshRenderer>()->SetSharedMaterial(grey);
  // A box in the air over the spot the camera looks at; the camera looks under it.
  auto* box = world.CreateObject("Box");
  box->transform().SetPosition({0, 30, 0});
  box->transform().SetLocalScale({8, 2, 8});
  box->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Cube));
  box->AddComponent<MeshRenderer>()->SetSharedMaterial(grey);
  const float depth = std::sqrt(20.0f * 20.0f + 40.0f * 40.0f);  // of the spot, along the view

  auto spotLuma = [&](float shadowDistance) {
    QualitySettings::SetShadowDistance(shadowDistance);
    std::shared_ptr<Texture2D> shot = rs->CaptureFrame();
    return shot ? BlockLuma(*shot, 640, 360) : -1.0f;
  };
  box->SetActive(false);
  const float sunlit = spotLuma(200);
  box->SetActive(true);
  const float shaded = spotLuma(200);
  ASSERT_LT(shaded, sunlit * 0.6f) << "no shadow under the box";
  const struct {
    float distance;
    float lit;  // 0 shaded, 1 sunlit
  } cases[] = {{200, 0}, {depth / 0.85f, 0}, {depth - 1, 1}, {depth / 0.925f, 0.5f}, {depth / 0.9f, 1.0f / 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR((spotLuma(c.distance) - shaded) / (sunlit - shaded), c.lit, 0.08f);
  }
  // Soft and hard shadows sample the map each their own way: switching between them (and back) keeps the
  // shadow, as the low-framerate quality drop does in a run.
  QualitySettings::SetShadows(ShadowQuality::All);
  for (LightShadows mode : {LightShadows::Soft, LightShadows::Hard, LightShadows::Soft, LightShadows::Hard}) {
    SCOPED_TRACE(static_cast<int>(mode));
    sun->SetShadows(mode);
    EXPECT_NEAR((spotLuma(200) - shaded) / (sunlit - shaded), 0, 0.08f);
  }
}

// Every shader builds in every variant the frame asks for: with fog, soft shadows, a point light, textures,
// lines, a trail, particles and text in view.
TEST_F(GLRender, EveryShaderBuildsAndDraws) {
  LogCapture cap(true);
  RenderSettings::SetFog(true);
  RenderSettings::SetFogMode(FogMode::Linear);
  auto* camObj = world.CreateObject("Cam");
  camObj->AddComponent<Camera>()->SetClearFlags(CameraClearFlags::Skybox);
  RenderSettings::SetSkybox(Material::Create("Sky"));
  auto* sun = world.CreateObject("Sun");
  sun->transform().SetEulerAngles({40, 30, 0});
  sun->AddComponent<Light>()->SetShadows(LightShadows::Soft);
  auto* lamp = world.CreateObject("Lamp");
  lamp->transform().SetPosition({0, 2, 6});
  auto* point = lamp->AddComponent<Light>();
  point->SetType(LightType::Point);
  point->SetRange(10);
  auto tex = std::make_shared<Texture2D>(2, 2);
  tex->Fill(Color32(200, 100, 50, 255));
  float x = -6;
  for (const std::string& name : Shader::Names()) {
    auto* o = world.CreateObject(name);
    o->transform().SetPosition({x, 0, 12});
    x += 1.5f;
    o->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Sphere));
    auto m = Material::Create(name);
    m->SetMainTexture(tex);
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  }
  auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
  line->SetPositions({{-3, -2, 10}, {3, -2, 10}});
  line->SetSharedMaterial(Material::Create("Additive"));
  auto* trailObj = world.CreateObject("Trail");
  auto* trail = trailObj->AddComponent<TrailRenderer>();
  trail->SetSharedMaterial(Material::Create("Particles"));
  auto* fx = world.CreateObject("Fx");
  fx->transform().SetPosition({0, 1, 8});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(Material::Create("Particles"));
  auto* sign = world.CreateObject("Sign");
  sign->transform().SetPosition({0, 3, 10});
  sign->AddComponent<TextMesh>()->SetText("Region 2");
  for (int i = 0; i < 10; ++i) {
    trailObj->transform().SetPosition({static_cast<float>(i) * 0.3f, -1, 9});
    world.Step();
  }
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_GT(trail->positionCount(), 2);
  SaveShot(*rs->CaptureFrame(), "EveryShader.png");
  rs->RenderFrame();
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  EXPECT_GT(rs->stats().drawCalls, 10);
}

// A glow of many triangles a few pixels across (a pickup far ahead): the renderer leaves out the triangles
// that fall between pixel centres, and what shows must be what the same triangles show drawn in pieces too
// small to be thinned. Sizes from under two pixels to about twenty, at places between pixels, with and
// without multisampling (then it is the samples that must be covered). A shader that places the vertices
// itself (the planar shadow, here made ten times larger and off to the side) is never thinned by where the
// mesh lies.
TEST_F(GLRender, ATinyMeshOfManyTrianglesShowsWhatItsPiecesShow) {
  auto* camObj = world.CreateObject("Cam");
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0, 0, 0, 1});
  auto additive = Material::Create("Additive");
  additive->SetColor("_TintColor", {0.4f, 0.3f, 0.2f, 0.5f});
  auto planar = Material::Create("PlanarShadow");
  planar->SetColor("_Color", {0.6f, 0.5f, 0.4f, 0.5f});
  const Matrix4x4 enlarge = Matrix4x4::Translate({4, 0, 0}) * Matrix4x4::Scale({10, 10, 1});
  planar->SetMatrix("_projectionMatrix", enlarge);
  Shader::SetGlobalMatrix("_projectionMatrix", enlarge);
  std::shared_ptr<Mesh> sphere = Primitives::Get(PrimitiveType::Sphere);
  const std::vector<uint32_t>& tris = sphere->GetTriangles(0);
  const int64_t all = static_cast<int64_t>(tris.size() / 3);
  ASSERT_GT(all, 200);
  auto* whole = world.CreateObject("Whole");
  whole->AddComponent<MeshFilter>()->SetSharedMesh(sphere);
  auto* wholeRenderer = whole->AddComponent<MeshRenderer>();
  auto* pieces = world.CreateObject("Pieces");
  std::vector<MeshRenderer*> pieceRenderers;
  for (size_t t = 0; t < tris.size(); t += 40 * 3) {
    auto piece = std::make_shared<Mesh>();
    piece->SetVertices(sphere->vertices());
    piece->SetNormals(sphere->normals());
    piece->SetUVs(sphere->uv());
    piece->SetTriangles({tris.begin() + static_cast<std::ptrdiff_t>(t),
                         tris.begin() + static_cast<std::ptrdiff_t>(std::min(t + 40 * 3, tris.size()))},
                        0);
    auto* o = world.CreateObject("Piece");
    o->transform().SetParent(&pieces->transform(), false);
    o->AddComponent<MeshFilter>()->SetSharedMesh(piece);
    pieceRenderers.push_back(o->AddComponent<MeshRenderer>());
  }
  const struct {
    float scale;
    Vector3 at;  // 100 ahead: a unit is about 6 pixels
    float yaw;
  } cases[] = {
      {0.3f, {0.05f, 0.11f, 100}, 0},  {0.5f, {0.37f, -0.6f, 100}, 17},  {1, {0, 0, 100}, 0},
      {1, {1.3f, 0.61f, 100}, 41},     {2, {-0.21f, 0.08f, 100}, 5},     {1, {-40, 21, 100}, 73},
      {0.8f, {0.02f, 0.4f, 160}, 29},
  };
  int planarShown = 0;
  for (const auto& glow : {additive, planar})
  for (int samples : {0, 4})
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << glow->shader()->name() << ", " << samples << " samples, scale " << c.scale
                                      << " at " << c.at.x << "," << c.at.y << "," << c.at.z);
    wholeRenderer->SetSharedMaterial(glow);
    for (MeshRenderer* r : pieceRenderers) r->SetSharedMaterial(glow);
    QualitySettings::SetAntiAliasing(samples);
    for (SceneObject* o : {whole, pieces}) {
      o->transform().SetPosition(c.at);
      o->transform().SetEulerAngles({c.yaw * 0.5f, c.yaw, 0});
      o->transform().SetLocalScale({c.scale, c.scale, c.scale});
    }
    // Straight to the window, where the multisampling is.
    std::vector<Color32> shot[2] = {std::vector<Color32>(1280 * 720), std::vector<Color32>(1280 * 720)};
    int64_t drawn[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      whole->SetActive(k == 0);
      pieces->SetActive(k == 1);
      rs->RenderFrame();
      drawn[k] = rs->stats().triangles;
      ASSERT_TRUE(rs->ReadPixels(nullptr, {0, 0, 1280, 720}, shot[k].data()));
    }
    if (glow == additive) EXPECT_LT(drawn[0], all);  // thinned
    else EXPECT_EQ(drawn[0], all);
    EXPECT_EQ(drawn[1], all);
    int shown = 0, differ = 0;
    for (size_t i = 0; i < shot[0].size(); ++i) {
      shown += shot[0][i].r > 0;
      differ += !(shot[0][i] == shot[1][i]);
    }
    if (glow == additive) EXPECT_GT(shown, 0);
    else planarShown += shown;  // the enlarged shadow of the one far to the side is off the screen
    EXPECT_EQ(differ, 0);
  }
  EXPECT_GT(planarShown, 0);
}

// A screenshot can be twice the screen's size, and is a PNG that reads back.
TEST_F(GLRender, ScreenshotAtTwiceTheSize) {
  auto* cam = world.CreateObject("Cam")->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
  std::string path = ::testing::TempDir() + "/render_shot.png";
  ASSERT_TRUE(rs->CaptureScreenshot(path, 2));
  auto bytes = ReadFile(path);
  ASSERT_TRUE(bytes);
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(*bytes));
  EXPECT_EQ(back.width(), 2560);
  EXPECT_EQ(back.height(), 1440);
  EXPECT_EQ(back.GetPixel32(10, 10), Color32::FromColor({0.2f, 0.4f, 0.6f, 1}));
}

}  // namespace
TEST_F(GLRender, TheWindowsCloseButtonAsksForTheOrderlyQuit) {
  Application::ClearQuitRequest();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(rs->window()->sdlWindow());
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EventPump::Pump();
  EXPECT_TRUE(rs->window()->closeRequested());
  EXPECT_TRUE(Application::quitRequested()) << "the loop ends and the quit handlers run, as for the menu's quit";
  Application::ClearQuitRequest();
}

TEST_F(GLRender, TheVsyncRateIsKnownWhileVsyncIsOn) {
  rs->window()->SetVSync(0);
  EXPECT_EQ(rs->window()->vsyncRefreshRate(), 0);
  rs->window()->SetVSync(1);
  // A display may refuse vsync; when it takes it, the pacer gets a rate to bound a swap that does not wait.
  if (SDL_GL_GetSwapInterval() != 0) {
    EXPECT_GT(rs->window()->vsyncRefreshRate(), 0);
  }
}

}  // namespace engine
