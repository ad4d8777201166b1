// Render components keep their state and registration with no renderer drawing them.
#include <gtest/gtest.h>

#include "engine/io/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Projector.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// Builds small worlds in memory, changes render components and reads back what they report:
// material and mesh ownership, registry membership, camera and projector maths, line points, glyph
// quads and loaded settings. Each test has its own World, but the renderer registry, the main
// camera, the projector list and both settings classes are reached through static calls, so state
// there can pass from one test to the next. The settings test therefore resets both classes before
// relying on them and again when done.
bool Registered(Renderer* r) {
  for (Renderer* x : RenderRegistry::renderers().items())
    if (x == r) return true;
  return false;
}

// Checks each component separately, so a failure names the axis that is off. The checks don't stop
// the test.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The mesh is the shared cube itself, which lets tests compare against Primitives::Get by pointer.
// Callers that pass a named material keep their own reference to it.
SceneObject* MakeBox(World& w, const std::string& name, std::shared_ptr<Material> m) {
  SceneObject* o = w.CreateObject(name);
  o->AddComponent<MeshFilter>()->SetSharedMesh(Primitives::Get(PrimitiveType::Cube));
  o->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
  return o;
}

TEST(RenderRenderer, AssigningSharesAndOwnCopiesAreMadeOnce) {
  World world;
  auto shared = Material::Create("Lit");
  SceneObject* a = MakeBox(world, "A", shared);
  SceneObject* b = MakeBox(world, "B", shared);
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial()) << "assigning never copies";

  // Asking for the own material also replaces the one the renderer holds, so sharedMaterial()
  // returns the copy from here on.
  std::shared_ptr<Material> own = ra->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(ra->material(), own) << "the copy is made once";
  EXPECT_EQ(ra->sharedMaterial(), own);
  // The write must reach the copy alone: shared stays white and b still points at shared.
  own->SetColor(Color::red());
  EXPECT_EQ(shared->color(), Color::white());
  EXPECT_EQ(rb->sharedMaterial(), shared);

  // A template copy starts with the same material; asking for its own gives it another copy.
  SceneObject* c = world.Instantiate(*a);
  auto* rc = c->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sharedMaterial(), own);
  // Being a copy already made for a doesn't make it c's own: ownership goes by renderer, not by
  // material.
  EXPECT_NE(rc->material(), own);
  EXPECT_EQ(own->color(), Color::red());

  // Assigning another material and asking again copies the new one.
  ra->SetSharedMaterial(shared);
  EXPECT_NE(ra->material(), own);
  // White can only come from shared, since own was painted red above.
  EXPECT_EQ(ra->material()->color(), Color::white());

  // The same for meshes.
  auto* fa = a->GetComponent<MeshFilter>();
  std::shared_ptr<Mesh> m = fa->mesh();
  EXPECT_NE(m, Primitives::Get(PrimitiveType::Cube));
  EXPECT_EQ(fa->mesh(), m);
  // b never asked for its own mesh, so it still holds the built-in cube.
  EXPECT_EQ(b->GetComponent<MeshFilter>()->sharedMesh(), Primitives::Get(PrimitiveType::Cube));
}

TEST(RenderRenderer, RegisteredOnlyWhileEnabledAndActive) {
  World world;
  SceneObject* a = MakeBox(world, "A", Material::Create("Lit"));
  auto* r = a->GetComponent<MeshRenderer>();
  // No step or frame has run: adding the component is enough to register it.
  EXPECT_TRUE(Registered(r));
  r->SetEnabled(false);
  EXPECT_FALSE(Registered(r));
  r->SetEnabled(true);
  // The renderer itself stays enabled here; the inactive object alone takes it off the list.
  a->SetActive(false);
  EXPECT_FALSE(Registered(r));
  a->SetActive(true);
  EXPECT_TRUE(Registered(r));
  SceneObject* copy = world.Instantiate(*a);
  auto* rc = copy->GetComponent<MeshRenderer>();
  EXPECT_TRUE(Registered(rc));
  EXPECT_TRUE(Registered(r));
  world.DestroyImmediate(a);
  // After the destroy, r may only be compared as an address, which is all Registered does with it.
  EXPECT_FALSE(Registered(r));
  EXPECT_TRUE(Registered(rc));
  // World bounds follow the transform and scale.
  copy->transform().SetPosition({10, 0, 0});
  copy->transform().SetLocalScale({2, 4, 2});
  // Read straight after the move with no step between. The cube is one unit wide, so its size
  // equals the scale.
  ExpectNear(rc->bounds().center, {10, 0, 0});
  ExpectNear(rc->bounds().size(), {2, 4, 2});
}

TEST(RenderCamera, RaysAndScreenPointsAgree) {
  World world;
  SceneObject* o = world.CreateObject("Cam");
  o->SetTag("MainCamera");
  auto* cam = o->AddComponent<Camera>();
  o->transform().SetPosition({0, 10, 0});
  o->transform().SetEulerAngles({0, 90, 0});  // looking along +x
  EXPECT_EQ(Camera::main(), cam);
  EXPECT_EQ(cam->pixelWidth(), Screen::width());

  Ray centre = cam->ScreenPointToRay({Screen::width() * 0.5f, Screen::height() * 0.5f, 0});
  ExpectNear(centre.direction, {1, 0, 0});
  // Seen from the camera at (0, 10, 0) this is 50 ahead, 2 up and 7 to the right.
  Vector3 world1{50, 12, -7};
  Vector3 s = cam->WorldToScreenPoint(world1);
  EXPECT_NEAR(s.z, 50, 1e-3f) << "z is the distance along the view";
  EXPECT_GT(s.y, Screen::height() * 0.5f) << "higher points are higher on screen";
  EXPECT_GT(s.x, Screen::width() * 0.5f) << "-z is to the right when looking along +x";
  // The way back needs s.z, as x and y alone only give a ray.
  ExpectNear(cam->ScreenToWorldPoint(s), world1, 1e-2f);
  Ray r = cam->ScreenPointToRay(s);
  // The dot product is a distance along the ray only if the direction has unit length, so the next
  // check covers that too.
  float t = Vector3::Dot(world1 - r.origin, r.direction);
  ExpectNear(r.GetPoint(t), world1, 1e-2f);

  // Top of the view at the vertical field of view.
  Vector3 top = cam->ViewportToWorldPoint({0.5f, 1, 10});
  // The camera stands at x 0, y 10, so this is the angle above its axis: half of a 60 degree field
  // of view, or about 5.77 up at 10 ahead.
  EXPECT_NEAR(std::atan2(top.y - 10, top.x) * Mathf::Rad2Deg, 30, 1e-2f);

  // A viewport rectangle moves screen points with it.
  cam->SetRect({0.5f, 0, 0.5f, 1});
  Vector3 half = cam->WorldToScreenPoint({50, 10, 0});
  // A point straight ahead lands in the middle of the right half: 0.5 + 0.5 * 0.5 = 0.75 of the
  // width.
  EXPECT_NEAR(half.x, Screen::width() * 0.75f, 1e-2f);

  o->SetTag("Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderLineRenderer, PositionsAndRangeChecks) {
  World world;
  auto* lr = world.CreateObject("Trail")->AddComponent<LineRenderer>();
  // A new line already has two points, so indices 0 and 1 can be set without giving a count.
  EXPECT_EQ(lr->positionCount(), 2);
  lr->SetPosition(0, {-1, 0, 0});
  lr->SetPosition(1, {800, 0, 0});
  lr->SetWidth(1300, 1300);
  EXPECT_EQ(lr->GetPosition(1), Vector3(800, 0, 0));
  LogCapture cap;
  lr->SetPosition(2, {1, 2, 3});
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "out of range"));
  // Reading past the end gives a zero vector.
  EXPECT_EQ(lr->GetPosition(5), Vector3());
  // Local points follow the object.
  lr->SetUseWorldSpace(false);
  lr->transform().SetPosition({0, 100, 0});
  std::vector<Vector3> pts;
  lr->WorldPoints(pts);
  // The stored point stays (800, 0, 0); the object's 100 up is added only in the world points.
  EXPECT_EQ(pts[1], Vector3(800, 100, 0));
}

TEST(RenderTextMesh, BuildsGlyphQuadsAnchoredAsAsked) {
  World world;
  SceneObject* o = world.CreateObject("Sign");
  auto* text = o->AddComponent<TextMesh>();
  if (!text->font()) GTEST_SKIP() << "DejaVu Sans is not installed";
  ASSERT_NE(o->GetComponent<MeshRenderer>(), nullptr) << "a renderer is added to draw the text";
  EXPECT_EQ(o->GetComponent<MeshRenderer>()->sharedMaterial(), text->font()->material());

  text->SetText("Region12");
  text->SetAnchor(TextAnchor::MiddleCenter);
  const Mesh& m = *text->mesh();
  // "Region12" has 8 visible characters, with 4 vertices each: 32.
  EXPECT_EQ(m.vertexCount(), 8 * 4) << "one quad per visible glyph";
  EXPECT_NEAR(m.bounds().center.x, 0, 0.05f);
  EXPECT_NEAR(m.bounds().size().y, 0.9f, 0.3f) << "about one unit per line at the default sizes";
  // Kept as a number because the text is about to be rebuilt at another size.
  float width = m.bounds().size().x;

  text->SetCharacterSize(2);
  EXPECT_NEAR(text->mesh()->bounds().size().x, width * 2, 1e-3f);
  text->SetText("Region12\nRegion12");
  // One line at size 2 is about 1.8 tall, so passing 3 takes the second line.
  EXPECT_GT(text->mesh()->bounds().size().y, 3.0f) << "two lines at twice the size";
  text->SetText("");
  EXPECT_EQ(text->mesh()->vertexCount(), 0);
  text->SetText("a b");
  EXPECT_EQ(text->mesh()->vertexCount(), 8) << "spaces take room but draw nothing";
  text->SetColor({1, 0, 0, 0.5f});
  // Half alpha is 127.5 of 255 and rounds up to 128.
  EXPECT_EQ(text->mesh()->colors32()[0], Color32(255, 0, 0, 128));
}

TEST(RenderProjector, CentreOfItsViewIsTheTextureCentre) {
  World world;
  SceneObject* o = world.CreateObject("Decal");
  auto* p = o->AddComponent<Projector>();
  o->transform().SetPosition({0, 5, 0});
  o->transform().SetEulerAngles({90, 0, 0});  // looking down
  // The right-hand matrix applies first: world to projector, then projection.
  Matrix4x4 m = p->projectionMatrix() * p->worldToProjectorMatrix();
  // The world origin lies 5 below the projector, right on its axis, so x and y come out zero after
  // the divide by w.
  Vector4 c = m * Vector4(0, 0, 0, 1);
  EXPECT_NEAR(c.x / c.w, 0, 1e-4f);
  EXPECT_NEAR(c.y / c.w, 0, 1e-4f);
  // Exactly one also means that no projector from another test is still listed.
  EXPECT_EQ(Projector::allProjectors().size(), 1u);
  o->SetActive(false);
  EXPECT_TRUE(Projector::allProjectors().empty());
}

TEST(RenderSettingsTest, QualityLevelsAndSceneSettings) {
  QualitySettings::Reset();
  EXPECT_EQ(QualitySettings::names().size(), 2u);
  float full = QualitySettings::shadowDistance();
  QualitySettings::SetQualityLevel(1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_LT(QualitySettings::shadowDistance(), full);
  EXPECT_EQ(QualitySettings::antiAliasing(), 0);
  LogCapture cap;
  // Valid levels are 0 and 1, so 7 ends up at 1, with a warning.
  QualitySettings::SetQualityLevel(7);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "clamped"));
  QualitySettings::Reset();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);

  // A scene file sets the look through its settings component; references resolve by id.
  RenderSettings::Reset();
  World world;
  // "@sun" is used before the object with that id appears in the text, so references can't depend
  // on object order.
  int id = world.LoadSceneFromText(R"({"objects": [
      {"name": "Look", "components": [{"type": "SceneRenderSettings", "mFog": true, "mFogMode": 1,
        "mFogEndDistance": 900, "mFogColor": [1, 0, 0, 1], "mSkybox": "Materials/RenderTest/Sky", "mSun": "@sun"}]},
      {"name": "Sun", "id": "sun", "components": [{"type": "Light", "mShadows": 2, "mIntensity": 0.8}]},
      {"name": "Box", "layer": 10, "components": [{"type": "MeshFilter", "mMesh": "Cube"},
        {"type": "MeshRenderer", "mMaterials": ["Materials/RenderTest/BuildingA"], "mCastShadows": false}]}]})",
                                   "look");
  ASSERT_GE(id, 0);
  EXPECT_TRUE(RenderSettings::fog());
  EXPECT_EQ(RenderSettings::fogMode(), FogMode::Linear);
  EXPECT_EQ(RenderSettings::fogEndDistance(), 900);
  EXPECT_EQ(RenderSettings::fogColor(), Color::red());
  ASSERT_NE(RenderSettings::skybox(), nullptr);
  EXPECT_EQ(RenderSettings::skybox()->shader()->name(), "Sky");
  ASSERT_NE(RenderSettings::sun(), nullptr);
  EXPECT_EQ(RenderSettings::sun()->shadows(), LightShadows::Soft);
  auto* box = world.Find("Box")->GetComponent<MeshRenderer>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->castShadows());
  EXPECT_EQ(RenderAssets::PathOf(box->sharedMaterial().get()), "Materials/RenderTest/BuildingA");
  EXPECT_EQ(world.Find("Box")->GetComponent<MeshFilter>()->sharedMesh(), Primitives::Get(PrimitiveType::Cube));
  // Clears the static fog, sky and sun while the world that holds the sun's light still exists.
  RenderSettings::Reset();
}

}  // namespace
}  // namespace engine
