/*
 * Answers id lookups by scanning lists that Reflect exposes as fields, and marks the base objects
 * as templates on Awake. No index is built, so a changed list takes effect at the next lookup.
 * Callers must expect null, or -1 for an index, when nothing matches.
 */
#include "world/GameEventAssetLibrary.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

ENGINE_REGISTER_COMPONENT(GameEventAssetLibrary)

engine::SceneObject* GameEventAssetLibrary::FindGameObject(const std::string& id) const {
  // The first matching id ends the search even if its object is gone, so the result can be null
  // for a known id.
  for (const SpawnableRef& s : mSpawnables)
    if (s.id == id) return s.templateObject.Get();
  return nullptr;
}

int GameEventAssetLibrary::FindGameObjectIndex(const std::string& id) const {
  for (size_t i = 0; i < mSpawnables.size(); ++i)
    if (mSpawnables[i].id == id) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<engine::AudioClip> GameEventAssetLibrary::FindAudioClip(const std::string& id) const {
  for (const AudioRef& a : mAudioClips)
    if (a.id == id) return a.audioClip;
  return nullptr;
}

// If two entries share an id and the first has no clip, the second is returned; FindAudioClip
// would give null there.
std::shared_ptr<engine::AudioClip> GameEventAssetLibrary::FindMusicClip(const std::string& id) const {
  for (const AudioRef& a : mMusicClips)
    if (a.audioClip && a.id == id) return a.audioClip;
  return nullptr;
}

std::shared_ptr<engine::Material> GameEventAssetLibrary::FindMaterial(const std::string& id) const {
  const MaterialRefSerialized* m = FindMaterialRef(id);
  return m ? m->material : nullptr;
}

// Points into mMaterials, so the result must not be kept across a change to that list.
const MaterialRefSerialized* GameEventAssetLibrary::FindMaterialRef(const std::string& id) const {
  for (const MaterialRefSerialized& m : mMaterials)
    if (m.id == id) return &m;
  return nullptr;
}

// Compares material objects, not ids: a separate copy of an original finds no replacement.
std::shared_ptr<engine::Material> GameEventAssetLibrary::FindWaterClippedMaterial(
    const engine::Material* original) const {
  if (!original) return nullptr;
  for (const MaterialReplacement& r : mWaterMaterialReplacements)
    if (r.original.get() == original) return r.replacement;
  return nullptr;
}

void GameEventAssetLibrary::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "mSpawnables", mSpawnables);
  engine::Visit(v, "mAudioClips", mAudioClips);
  engine::Visit(v, "mMusicClips", mMusicClips);
  engine::Visit(v, "mMaterials", mMaterials);
  engine::Visit(v, "mWaterMaterialReplacements", mWaterMaterialReplacements);
}

void GameEventAssetLibrary::Awake() {
  engine::World& world = engine::World::Get();
  for (const SpawnableRef& s : mSpawnables)
    if (engine::SceneObject* o = s.templateObject.Get(); o && !o->transform().parent()) world.MarkTemplate(o);
}
