// Meshes, primitives, mesh combining, materials, textures and asset files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/io/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Every triangle of a closed convex shape faces away from its centre and along its vertices' normals.
void ExpectOutwardFacing(const Mesh& m, bool closedConvex) {
  const auto& v = m.vertices();
  const auto& n = m.normals();
  // The middle of the bounds lies inside any closed convex shape, so each of its faces must point
  // away from this point.
  Vector3 centre = m.bounds().center;
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& t = m.GetTriangles(s);
    // Adding 2 to i keeps an empty list harmless: size() is unsigned, so size() - 2 would wrap to
    // a huge count.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
      // With this order of edges the product points to the side from which the corners run
      // clockwise: (0,0,0), (0,1,0), (1,0,0) gives (0, 0, -1). Its length is twice the triangle's
      // area.
      Vector3 face = Vector3::Cross(b - a, c - a);
      // A triangle squeezed to a line or point has no direction, and its near-zero product would
      // fail the strict test below.
      if (face.sqrMagnitude() < 1e-12f) continue;
      // Only the sign matters, so the three normals are summed without being averaged or
      // normalised.
      EXPECT_GT(Vector3::Dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0) << m.name() << " triangle " << i / 3;
      if (closedConvex) {
        EXPECT_GE(Vector3::Dot(face, (a + b + c) / 3.0f - centre), -1e-4f) << m.name() << " triangle " << i / 3;
      }
    }
  }
}

TEST(RenderMesh, PrimitivesHaveTheirSizesAndFaceOutward) {
  struct Case {
    const char* name;
    Vector3 size;
    bool convex;
  };
  // Plane and Quad are open sheets with no thickness along one axis, so they have no inside for
  // the centre test to use.
  const Case cases[] = {{"Cube", {1, 1, 1}, true},     {"Sphere", {1, 1, 1}, true},   {"Capsule", {1, 2, 1}, true},
                        {"Cylinder", {1, 2, 1}, true}, {"Plane", {10, 0, 10}, false}, {"Quad", {1, 1, 0}, false}};
  for (const Case& c : cases) {
    std::shared_ptr<Mesh> m = Primitives::Find(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    Vector3 size = m->bounds().size();
    EXPECT_NEAR(size.x, c.size.x, 1e-3f) << c.name;
    EXPECT_NEAR(size.y, c.size.y, 1e-3f) << c.name;
    EXPECT_NEAR(size.z, c.size.z, 1e-3f) << c.name;
    // ExpectOutwardFacing looks up normals by vertex index, so a shorter list would be read past
    // its end. The ASSERT ends the test before that.
    ASSERT_EQ(m->normals().size(), m->vertices().size()) << c.name;
    for (const Vector3& n : m->normals()) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-3f) << c.name;
    ExpectOutwardFacing(*m, c.convex);
  }
  // The plane faces up and the quad faces a camera that looks along +z.
  EXPECT_EQ(Primitives::Find("plane")->normals()[0], Vector3(0, 1, 0));
  EXPECT_EQ(Primitives::Find("QUAD")->normals()[0], Vector3(0, 0, -1));
  EXPECT_EQ(Primitives::Find("Teapot"), nullptr);
  // Shared instances: asking twice gives the same mesh.
  EXPECT_EQ(Primitives::Get(PrimitiveType::Cube), Primitives::Find("cube"));
}

TEST(RenderMesh, TrianglesOutOfRangeAreRefused) {
  Mesh m;
  m.SetName("Tri");
  // Three vertices make 2 the highest valid index, so the 3 below is the first one out of range.
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  LogCapture cap;
  EXPECT_FALSE(m.SetTriangles({0, 1, 3}, 0));
  EXPECT_FALSE(m.SetTriangles({0, 1}, 0));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "out of range"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "multiple of 3"));
  // A refused list must leave nothing behind in the submesh.
  EXPECT_TRUE(m.GetTriangles(0).empty());
  // Naming a submesh past the end adds the ones before it too: index 2 gives a count of 3, with 1
  // left unset.
  EXPECT_TRUE(m.SetTriangles({0, 1, 2}, 2));
  EXPECT_EQ(m.subMeshCount(), 3);
}

TEST(RenderMesh, CombineMergesPartsIntoOneSubmesh) {
  auto cube = Primitives::Get(PrimitiveType::Cube);
  std::vector<CombineInstance> parts;
  parts.push_back({cube, 0, Matrix4x4::TRS({-2, 0, 0}, Quaternion::identity(), {1, 1, 1})});
  // Height 4 centred on y = 1 puts the top at 3, the merged maximum checked below. The uneven
  // scale also stretches normals unless they are brought back to length 1.
  parts.push_back({cube, 0, Matrix4x4::TRS({2, 1, 0}, Quaternion::Euler(0, 45, 0), {2, 4, 2})});
  parts.push_back({nullptr, 0, {}});  // skipped
  parts.push_back({cube, 5, {}});     // no such submesh: skipped
  // Mirrored: the winding must be turned so the faces still point out.
  parts.push_back({cube, 0, Matrix4x4::TRS({0, 0, 5}, Quaternion::identity(), {-1, 1, 1})});
  Mesh merged;
  merged.SetName("Merged");
  merged.CombineMeshes(parts, true);
  EXPECT_EQ(merged.subMeshCount(), 1);
  // Five parts go in, but the null mesh and the missing submesh add nothing, which leaves three
  // cubes.
  EXPECT_EQ(merged.vertexCount(), 3 * cube->vertexCount());
  EXPECT_EQ(merged.GetTriangles(0).size(), 3 * cube->GetTriangles(0).size());
  EXPECT_NEAR(merged.bounds().min().x, -2.5f, 1e-4f);
  EXPECT_NEAR(merged.bounds().max().y, 3.0f, 1e-4f);
  EXPECT_NEAR(merged.bounds().max().z, 5.5f, 1e-4f);
  // Not checked as convex: the centre of the joined bounds lies between the cubes, so faces that
  // look toward it are still correct.
  ExpectOutwardFacing(merged, false);
  for (const Vector3& n : merged.normals()) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-3f);

  Mesh separate;
  separate.CombineMeshes(parts, false);
  // Skipped parts leave no empty submesh, so later ones move up: the mirrored cube is submesh 2,
  // not 4.
  EXPECT_EQ(separate.subMeshCount(), 3);
}

TEST(RenderMesh, CombineUsesThirtyTwoBitIndices) {
  // 3000 cubes are 72000 vertices: past what 16-bit indices reach.
  std::vector<CombineInstance> parts;
  // Spaced 2 apart, the last cube is centred at 2 * 2999 = 5998 and its far face is at 5998.5.
  for (int i = 0; i < 3000; ++i)
    parts.push_back({Primitives::Get(PrimitiveType::Cube), 0, Matrix4x4::Translate({static_cast<float>(i) * 2, 0, 0})});
  Mesh m;
  m.CombineMeshes(parts);
  // Each cube has 24 vertices, four for each of its six faces, so 3000 * 24 = 72000.
  ASSERT_EQ(m.vertexCount(), 72000);
  uint32_t top = 0;
  // Indices cut to 16 bits could not exceed 65535, so the highest one shows whether the full range
  // survived.
  for (uint32_t i : m.GetTriangles(0)) top = std::max(top, i);
  EXPECT_EQ(top, 71999u);
  // The last cube's corner is where its matrix put it.
  EXPECT_NEAR(m.bounds().max().x, 5998.5f, 1e-2f);
}

TEST(RenderMaterial, SharedUntilCopiedAndDefaultsFromTheShader) {
  auto m = Material::Create("Lit");
  EXPECT_EQ(m->color(), Color::white()) << "the shader's default";
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(1, 1));
  m->SetColor({1, 0, 0, 1});
  m->SetTextureOffset("_MainTex", {0.1f, 0.5f});
  // Taken after the material's own edits, so that any later change could come only from editing
  // the copy.
  uint32_t v = m->version();
  Material copy(*m);
  EXPECT_EQ(copy.name(), m->name() + " (Instance)");
  EXPECT_EQ(copy.color(), Color::red());
  EXPECT_EQ(copy.GetTextureOffset("_MainTex"), Vector2(0.1f, 0.5f));
  copy.SetColor({0, 1, 0, 1});
  EXPECT_EQ(m->color(), Color::red()) << "a copy has values of its own";
  EXPECT_EQ(m->version(), v);
  EXPECT_NE(copy.uid(), m->uid());

  // A global value stands in for a property the material does not set.
  Shader::SetGlobalVector("_planeNormal", {0, 0, 1, 0});
  auto shadow = Material::Create("PlanarShadow");
  EXPECT_EQ(shadow->GetVector("_planeNormal"), Vector4(0, 0, 1, 0));
  // The material's own value now wins over the global, which is still set.
  shadow->SetVector("_planeNormal", {1, 0, 0, 0});
  EXPECT_EQ(shadow->GetVector("_planeNormal"), Vector4(1, 0, 0, 0));
  // Globals belong to no single material, so a value left here would reach materials made by later
  // tests.
  Shader::ClearGlobals();

  LogCapture cap;
  // An unknown shader name still yields a usable material, with Lit in its place and an error in
  // the log.
  auto fallback = Material::Create("NoSuchShader");
  EXPECT_EQ(fallback->shader()->name(), "Lit");
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "known shaders"));
}

TEST(RenderTexture2D, PngRoundTripKeepsPixelsAndOrientation) {
  // Unequal sides expose swapped width and height, and the marks in opposite corners expose a flip
  // along either axis.
  Texture2D t(3, 2);
  t.SetPixel(0, 0, Color::red());   // bottom left
  t.SetPixel(2, 1, Color::blue());  // top right
  t.SetPixel(1, 1, {0, 1, 0, 0.5f});
  std::vector<uint8_t> png = t.EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  Texture2D back(1, 1);
  // Built from a pair of iterators because PNG data holds zero bytes, at which a C string would
  // end. Starting from 1 x 1 shows that loading resizes the texture.
  ASSERT_TRUE(back.LoadImage(std::string(png.begin(), png.end())));
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.GetPixels32(), t.GetPixels32());
  EXPECT_EQ(back.GetPixel32(0, 0), Color32(255, 0, 0, 255));

  LogCapture cap;
  EXPECT_FALSE(back.LoadImage("not an image"));
  EXPECT_EQ(back.width(), 3) << "a failed load leaves the texture as it was";
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "LoadImage"));
}

// An uncompressed 32-bit TGA header declaring w x h pixels, followed by `payload` bytes of pixel data: TGA
// readers fill what the file lacks, so a few bytes can declare any size.
std::string TgaDeclaring(int w, int h, size_t payload) {
  // The TGA header is 18 bytes, and the fields left at zero mean no image ID and no colour map.
  std::string t(18, '\0');
  t[2] = 2;  // uncompressed true colour
  // Sizes are stored low byte first: 20384 is 0x4FA0, so A0 goes in byte 12 and 4F in byte 13. Two
  // bytes hold at most 65535.
  t[12] = static_cast<char>(w & 0xFF);
  t[13] = static_cast<char>(w >> 8);
  t[14] = static_cast<char>(h & 0xFF);
  t[15] = static_cast<char>(h >> 8);
  t[16] = 32;
  return t + std::string(payload, '\x7f');
}

TEST(RenderTexture2D, DamagedImagesAreRefusedWithALogLine) {
  // A PNG whose decoder gives no reason for its failure (this crashed the game).
  std::ifstream file(RENDER_FIXTURES "/damaged.png", std::ios::binary);
  std::stringstream damaged;
  damaged << file.rdbuf();
  // A fixture that failed to open would give an empty string, which could be refused too and let
  // the test pass without reading the damaged file.
  ASSERT_GT(damaged.str().size(), 100u);
  Texture2D t(2, 2);
  LogCapture cap;
  EXPECT_FALSE(t.LoadImage(damaged.str()));
  EXPECT_EQ(t.width(), 2);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "LoadImage: not an image we can read"));
}

TEST(RenderTexture2D, ImagesOverThePixelLimitAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    int w, h;
    int64_t limit;
    bool loads;
  };
  // The limit counts pixels and is inclusive: 2048 x 2048 = 4194304 loads, while one more column,
  // 4196352, does not. The first case declares 307900320 pixels in 18 + 48 bytes.
  const Case cases[] = {
      {"66 bytes declaring 20384 x 15105", 20384, 15105, Texture2D::kMaxImagePixels, false},
      {"a file of ours at the limit's width", 8192, 16, Texture2D::kMaxImagePixels, true},
      {"downloaded, over its lower limit", 4096, 4096, Texture2D::kMaxDownloadedImagePixels, false},
      {"downloaded, just over", 2049, 2048, Texture2D::kMaxDownloadedImagePixels, false},
      {"downloaded, at the limit", 2048, 2048, Texture2D::kMaxDownloadedImagePixels, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D t(2, 2);
    LogCapture cap;
    // The 48 bytes hold only 12 pixels, so the result depends on the declared size and not on the
    // file's length.
    EXPECT_EQ(t.LoadImage(TgaDeclaring(c.w, c.h, 48), c.limit), c.loads);
    if (c.loads) {
      EXPECT_EQ(t.width(), c.w);
      EXPECT_EQ(t.height(), c.h);
    } else {
      EXPECT_EQ(t.width(), 2) << "a refused image leaves the texture as it was";
      // The text tells a refusal over size from a failure to decode, which would also leave the
      // texture at 2 x 2.
      EXPECT_TRUE(cap.Contains(LogLevel::Error, "over the limit"));
    }
  }
}

TEST(RenderAssets, MaterialFilesSetNamedProperties) {
  auto m = RenderAssets::MaterialFromJson(
      R"({"shader": "Additive", "renderQueue": 3100,
          "properties": {"_TintColor": [1, 0.5, 0, 0.25], "_Glow": 2.5, "_Dir": [0, 1, 0],
                         "_MainTex": {"texture": "Builtin/Particle", "offset": [0.5, 0], "scale": [2, 3]}}})",
      "Test/Glow");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader()->name(), "Additive");
  EXPECT_EQ(m->renderQueue(), 3100);
  EXPECT_EQ(m->GetColor("_TintColor"), Color(1, 0.5f, 0, 0.25f));
  EXPECT_FLOAT_EQ(m->GetFloat("_Glow"), 2.5f);
  // An array of three numbers is read as a colour with alpha 1.
  EXPECT_EQ(m->GetColor("_Dir"), Color(0, 1, 0, 1));
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vector2(0.5f, 0));
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(2, 3));
  ASSERT_NE(m->mainTexture(), nullptr);
  EXPECT_EQ(m->mainTexture()->width(), 64);

  LogCapture cap;
  // The root must be an object; an array gives no material at all.
  EXPECT_EQ(RenderAssets::MaterialFromJson("[1, 2]", "Test/Bad"), nullptr);
  // A value of the wrong type costs only a warning that names the property. The material is still
  // made, and with no shader given it gets Lit.
  auto odd = RenderAssets::MaterialFromJson(R"({"properties": {"_Color": true}})", "Test/Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->shader()->name(), "Lit");
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "\"_Color\""));
}

TEST(RenderAssets, FilesAreSharedAndConfinedToTheDataFolder) {
  // Starts from an empty cache, so that assets loaded by earlier tests cannot affect the sharing
  // checked here.
  RenderAssets::Clear();
  auto a = RenderAssets::LoadMaterial("Materials/RenderTest/Ground");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(RenderAssets::LoadMaterial("Materials/RenderTest/Ground"), a) << "loaded once, then shared";
  EXPECT_EQ(RenderAssets::PathOf(a.get()), "Materials/RenderTest/Ground");
  // Built-in meshes have a path too, which is just their name.
  EXPECT_EQ(RenderAssets::PathOf(Primitives::Get(PrimitiveType::Sphere).get()), "Sphere");

  LogCapture cap;
  EXPECT_EQ(RenderAssets::LoadMaterial("../../etc/passwd"), nullptr);
  EXPECT_EQ(RenderAssets::LoadMaterial("/etc/passwd"), nullptr);
  EXPECT_EQ(RenderAssets::LoadTexture("../secret"), nullptr);
  EXPECT_EQ(RenderAssets::LoadMaterial("Materials/Missing"), nullptr);
  EXPECT_EQ(RenderAssets::LoadMaterial("Materials/Missing"), nullptr);
  size_t missing = 0;
  // Each matching line adds 1. The full path is part of the search text, so messages about the
  // other refused paths are not counted.
  for (const auto& l : cap.Lines())
    missing += l.text.find("Couldn't find material: Materials/Missing") != std::string::npos;
  EXPECT_EQ(missing, 1u) << "a missing file is logged once";
  RenderAssets::Clear();
}

}  // namespace
}  // namespace engine
