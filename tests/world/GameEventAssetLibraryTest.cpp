// [World][AssetLibrary] Lookups by id (first match, exact case, empty music entries passed over) and the
// shipped library scene with the ids the built-in worlds use.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "world/GameEventAssetLibrary.h"

using engine::SceneObject;

namespace {

// Fills a library component by hand and checks which entry each lookup returns, then loads the
// shipped scene and checks that its ids resolve. The fixture makes a fresh world and library for
// each of its tests, so lists set in one don't reach another. The scene test uses a world of its
// own and takes the library from the loaded scene.
class AssetLibraryTest : public ::testing::Test {
protected:
  void SetUp() override { lib = SceneObject::Create("Library")->AddComponent<GameEventAssetLibrary>(); }
  engine::World world;
  GameEventAssetLibrary* lib = nullptr;
};

TEST_F(AssetLibraryTest, FirstMatchWinsWithExactCase) {
  SceneObject* first = SceneObject::Create("First");
  SceneObject* second = SceneObject::Create("Second");
  lib->mSpawnables = {{"Box", first}, {"Box", second}, {"box", second}};
  EXPECT_EQ(lib->FindGameObject("Box"), first);
  EXPECT_EQ(lib->FindGameObject("box"), second);
  EXPECT_EQ(lib->FindGameObject("BOX"), nullptr);
  EXPECT_EQ(lib->FindGameObjectIndex("Box"), 0);
  // The second Box still takes slot 1, so box is at index 2 although no lookup for Box gets that
  // far.
  EXPECT_EQ(lib->FindGameObjectIndex("box"), 2);
  EXPECT_EQ(lib->FindGameObjectIndex("Crate"), -1);

  // Two separate materials of the same kind: only comparing the pointers tells which entry was
  // found.
  auto m1 = engine::Material::Create("Lit"), m2 = engine::Material::Create("Lit");
  lib->mMaterials = {{"Stone", m1, "StoneTex"}, {"Stone", m2, "Other"}};
  EXPECT_EQ(lib->FindMaterial("Stone"), m1);
  EXPECT_EQ(lib->FindMaterialRef("Stone")->mainTextureID, "StoneTex");
  EXPECT_EQ(lib->FindMaterial("stone"), nullptr);
  EXPECT_EQ(lib->FindMaterialRef("Marble"), nullptr);

  auto c1 = engine::AudioClip::Create("a", 10, 1, 44100), c2 = engine::AudioClip::Create("b", 10, 1, 44100);
  lib->mAudioClips = {{"Boom", c1}, {"Boom", c2}};
  EXPECT_EQ(lib->FindAudioClip("Boom"), c1);
  EXPECT_EQ(lib->FindAudioClip("boom"), nullptr);

  auto w1 = engine::Material::Create("Transparent"), w2 = engine::Material::Create("Transparent");
  lib->mWaterMaterialReplacements = {{m1, w1}, {m1, w2}};
  // The key is the original material object, not an id; m1 is listed twice and the first
  // replacement wins.
  EXPECT_EQ(lib->FindWaterClippedMaterial(m1.get()), w1);
  EXPECT_EQ(lib->FindWaterClippedMaterial(m2.get()), nullptr);
  // No entry here has a null original, so a null key finds nothing.
  EXPECT_EQ(lib->FindWaterClippedMaterial(nullptr), nullptr);
}

TEST_F(AssetLibraryTest, MusicEntriesWithoutAClipArePassedOver) {
  auto track = engine::AudioClip::Create("track", 10, 2, 44100);
  lib->mMusicClips = {{"Sunset", nullptr}, {"Sunset", track}};
  EXPECT_EQ(lib->FindMusicClip("Sunset"), track);
  lib->mMusicClips = {{"Sunset", nullptr}};
  EXPECT_EQ(lib->FindMusicClip("Sunset"), nullptr);
  // Sounds are not music: an empty sound entry is a match like any other.
  lib->mAudioClips = {{"Boom", nullptr}, {"Boom", track}};
  // The search stops at the first Boom, so its null clip is the result even though the second
  // entry has one.
  EXPECT_EQ(lib->FindAudioClip("Boom"), nullptr);
}

TEST(AssetLibraryScene, ShipsTheDocumentedIds) {
  engine::World world;
  ASSERT_GE(world.LoadScene("AssetLibrary"), 0);
  auto* lib = world.FindObjectOfType<GameEventAssetLibrary>();
  ASSERT_NE(lib, nullptr);
  for (const char* id : {"empty", "Cube", "Sphere", "UnitSphere", "Cylinder", "Capsule", "Plane", "Quad", "Text3D"}) {
    // Adds the id to any failure message in this pass, since most checks in the loop carry no text
    // of their own.
    SCOPED_TRACE(id);
    SceneObject* base = lib->FindGameObject(id);
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->activeSelf()) << "base objects are kept as templates";
    // A search of the world by name must not return the template in place of a live copy.
    EXPECT_EQ(world.Find(base->name()), nullptr);
  }
  for (const char* id : {"Concrete", "Facade", "Glass", "Steel", "Gold", "Glow", "Ground", "Water", "Sky"}) {
    SCOPED_TRACE(id);
    EXPECT_NE(lib->FindMaterial(id), nullptr);
  }
  EXPECT_EQ(lib->FindMaterialRef("Facade")->mainTextureID, "Facade");
  EXPECT_NE(lib->FindMaterial("Facade")->mainTexture(), nullptr);
  // Checked first because an empty list would let the loop below pass without testing anything.
  ASSERT_FALSE(lib->mWaterMaterialReplacements.empty());
  for (const MaterialReplacement& r : lib->mWaterMaterialReplacements) {
    EXPECT_NE(r.original, nullptr);
    EXPECT_NE(r.replacement, nullptr);
  }
  EXPECT_NE(lib->FindWaterClippedMaterial(lib->FindMaterial("Concrete").get()), nullptr);
}

}  // namespace
