// The asset library: the game's built-in assets by the string ids that world files use. Base objects for
// object templates, sound and music clips, materials (with the id of their main texture) and the materials
// that replace others over a water ground. One component in the game's scenes (data/scenes/AssetLibrary.json),
// held by GameState::mAssetLibrary.
//
//   GameEventAssetLibrary* lib = GameState::Instance()->mAssetLibrary.Get();
//   engine::SceneObject* cube = lib->FindGameObject("Cube");   // none for an unknown id
//   auto mat = lib->FindMaterial("Concrete");
//
// Every lookup is linear and exact (case-sensitive); the first matching entry wins.
//
// The shipped ids, which the built-in worlds use:
//   base objects  "empty" (nothing), "Cube", "Sphere", "Cylinder", "Capsule" (unit primitives with colliders),
//                 "Plane" (10 by 10, a thin box collider), "Quad" (no collider), "UnitSphere" (the shockwave's
//                 sphere, no collider), "Text3D" (a text sign: Spawnable3DText with "Header" and "Subtext")
//   materials     "Concrete", "Facade", "Glass", "Steel", "Gold", "Glow", "Ground", "Water", "Sky"
//                 (data/Materials/Library; textures from tools/make_library_textures.py)
//   water         Concrete, Facade, Glass, Steel and Gold each have a "_WaterClipped" stand-in, drawn see-through
//                 because the mirror image lies under the water
//   sounds        "Crash", "Glance", "Jump", "Tri", "MultiplierUp", "SpeedBoost", "Shield", "Warp", "Portal",
//                 "Pain", "Whoosh", "SunDrop", "SunRise", "Stinger" (core/GameSounds.h)
//   music         "WorldTheme", a track of its own for worlds that bring their music
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "world/AudioRef.h"
#include "world/MaterialRefSerialized.h"
#include "world/MaterialReplacement.h"
#include "world/SpawnableRef.h"

class GameEventAssetLibrary : public engine::Component {
  ENGINE_COMPONENT(GameEventAssetLibrary)
  GameEventAssetLibrary() = default;
  GameEventAssetLibrary(const GameEventAssetLibrary&) = default;

  std::vector<SpawnableRef> mSpawnables;
  std::vector<AudioRef> mAudioClips;
  std::vector<AudioRef> mMusicClips;
  std::vector<MaterialRefSerialized> mMaterials;
  std::vector<MaterialReplacement> mWaterMaterialReplacements;

  engine::SceneObject* FindGameObject(const std::string& id) const;
  int FindGameObjectIndex(const std::string& id) const;
  std::shared_ptr<engine::AudioClip> FindAudioClip(const std::string& id) const;
  // Entries without a clip are passed over.
  std::shared_ptr<engine::AudioClip> FindMusicClip(const std::string& id) const;
  std::shared_ptr<engine::Material> FindMaterial(const std::string& id) const;
  const MaterialRefSerialized* FindMaterialRef(const std::string& id) const;
  std::shared_ptr<engine::Material> FindWaterClippedMaterial(const engine::Material* original) const;

  void Reflect(engine::FieldVisitor& v) override;
  // The base objects are kept as templates: hidden, inactive, never found by name.
  void Awake() override;
};
