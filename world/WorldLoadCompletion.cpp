// Load completion: from a world's records to the templates the spawner copies.
#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "world/GameEventAssetLibrary.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/SpawnPatternUtils.h"
#include "world/WorldSaveLoad.h"

using engine::Log;
using engine::SceneObject;

// The order matters: templates come first because pattern merging copies them, merging comes
// before finalising so that the appended pattern templates are finalised too, and the metadata is
// calculated from the patterns as merging left them. The loaded flag is set last. A world without
// patterns gets one new pattern.
void WorldSaveLoad::PostLoadWorldDef(WorldDefinition& world, bool editorMode) {
  if (!world.patterns.mPatterns) world.patterns.mPatterns.emplace();
  std::vector<ChunkSpawnPattern>& patterns = *world.patterns.mPatterns;
  if (patterns.empty()) patterns.push_back(SpawnPatternUtils::GetNewSpawnPattern());
  Log::Info("Loading world def " + world.worldName + " with editorMode=" + (editorMode ? "True" : "False"));

  // Pattern templates are appended below; the children's links point into this list, so it must not move.
  world.ObjectDefinitions.reserve(world.ObjectDefinitions.size() + patterns.size());
  // The position in this list is the class index that templates and pattern objects refer to. A
  // failed build is logged and leaves a definition without a template, which the later steps skip.
  for (size_t i = 0; i < world.ObjectDefinitions.size(); ++i) {
    SpawnObjectInfo& def = world.ObjectDefinitions[i];
    // Children built on the way already have their templates.
    if (def.id.empty() || def.templateObject) continue;
    if (!world.ConstructSpawnObjectPrefab(def, static_cast<int32_t>(i), editorMode, nullptr, false))
      Log::Error("Failed to build the template for object index " + std::to_string(i) + " (id " + def.id + ")");
  }
  PostLoadMaterialRef(world.skyMaterial);
  PostLoadMaterialRef(world.groundMaterial);

  // The editor shows and saves patterns as authored, so an editor load never merges them.
  GameState* game = GameState::Instance();
  if (!editorMode && !(game && game->editor)) OptimizeSpawnPatternObjs(world);
  FinalizeSpawnPrefabs(world);
  SpawnPatternUtils::CalculatePatternMetadata(world.patterns, world);
  world.bFullyLoaded = true;
}

// An empty id leaves the reference untouched; otherwise the material is replaced, with null when
// there is no library.
void WorldSaveLoad::PostLoadMaterialRef(MaterialRef& mat) {
  if (mat.id.empty()) return;
  GameState* game = GameState::Instance();
  GameEventAssetLibrary* library = game ? game->mAssetLibrary.Get() : nullptr;
  mat.material = library ? library->FindMaterial(mat.id) : nullptr;
}

// Replaces the static objects of each pattern with one merged template. A pattern of 10 objects, 7
// of them mergeable, ends with 4: the merged one in front and the 3 others, which are still
// spawned one by one.
void WorldSaveLoad::OptimizeSpawnPatternObjs(WorldDefinition& worldDef) {
  if (!worldDef.patterns.mPatterns) return;
  std::vector<ChunkSpawnPattern>& patterns = *worldDef.patterns.mPatterns;
  std::vector<SpawnObjectInfo>& defs = worldDef.ObjectDefinitions;
  const engine::Vector3 chunkCorner(0, 0, 0);
  for (size_t p = 0; p < patterns.size(); ++p) {
    ChunkSpawnPattern& pattern = patterns[p];
    const std::string number = std::to_string(p);
    SceneObject* master = SceneObject::Create("PatternCombinedTemplate_" + number);
    // Master stands at grid index 0 while the copies are attached, so the merged mesh is laid out
    // relative to that cell. The entry inserted below uses grid index 0 to match.
    master->transform().SetPosition(SpawnPatternUtils::GetWorldPosition(0, chunkCorner));

    bool copied = false;
    for (WorldObj& obj : pattern.spawnObjects) {
      // Objects with an index outside the list stay in the pattern as they are.
      if (obj.classIdx < 0 || static_cast<size_t>(obj.classIdx) >= defs.size()) continue;
      const SpawnObjectInfo& def = defs[static_cast<size_t>(obj.classIdx)];
      SceneObject* tmpl = def.templateObject.Get();
      if (!tmpl || !def.combineChildren || def.isDynamic) continue;
      const engine::Vector3 at = SpawnPatternUtils::GetWorldPosition(obj.gridIdx, chunkCorner) + def.offset.ToVector();
      SceneObject* copy = engine::Instantiate(*tmpl, at, tmpl->transform().rotation());
      // A template already hidden by an earlier completion gives a hidden copy; merging takes active parts.
      copy->SetActive(true);
      obj.disabled = true;
      copy->transform().SetParent(&master->transform(), true);
      copied = true;
    }
    std::erase_if(pattern.spawnObjects, [](const WorldObj& o) { return o.disabled; });

    // Nothing to merge: the pattern gets no template and no definition is added.
    if (!copied) {
      engine::DestroyImmediate(master);
      continue;
    }
    SpawnObjectInfo def;
    def.templateObject = master;
    def.id = "PatternTemplate_" + number;
    def.complexity = 2;
    def.isDynamic = false;
    WorldDefinition::CombineObjectMeshes(*master, def, worldDef.groundIsWater);
    const auto classIdx = static_cast<int32_t>(defs.size());
    // One definition at most is added per pattern, which the reserve in PostLoadWorldDef allows
    // for: 40 definitions and 6 patterns give room for 46. The index was taken just before, so it
    // is the new entry's position.
    defs.push_back(std::move(def));
    pattern.spawnObjects.insert(pattern.spawnObjects.begin(), WorldObj(0, classIdx));
    worldDef.bMergedForPlay = true;

    master->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* spawnable = master->AddComponent<SpawnObjectScriptBase>();
    spawnable->SetupSpawnable();
    spawnable->noWhizBySound = true;
    spawnable->classIdx = classIdx;
    spawnable->complexity = 2;
    master->transform().SetPosition({-1000, 0, static_cast<float>(classIdx) * 1500});
  }
  worldDef.hasBakedReflections = worldDef.groundIsWater;
}

void WorldSaveLoad::FinalizeSpawnPrefabs(WorldDefinition& def) {
  // "Live" is the running program: the game controller exists (a bare test scene has none).
  const bool live = GameState::Instance() != nullptr;
  if (live) WorldSpawnManager::CalculatePowerupScale();
  engine::World& world = engine::World::Get();
  for (size_t i = 0; i < def.ObjectDefinitions.size(); ++i) {
    SpawnObjectInfo& info = def.ObjectDefinitions[i];
    SceneObject* tmpl = info.templateObject.Get();
    if (!tmpl) continue;
    auto* spawnable = tmpl->GetComponent<SpawnObjectScriptBase>();
    if (!spawnable) {
      Log::Error("Couldn't find SpawnObjectScriptbase for " + info.id);
      continue;
    }
    spawnable->classIdx = static_cast<int32_t>(i);

    // The radius is half the diagonal of the box around the renderers: extents of (3, 4, 0) give
    // 5, and no renderers give 0. The first box is copied instead of encapsulated, since a default
    // box would add its own place to the result.
    bool any = false;
    engine::Bounds bounds;
    if (spawnable->childRenderers)
      for (const auto& r : *spawnable->childRenderers) {
        engine::Renderer* renderer = r.Get();
        if (!renderer) continue;
        if (any) bounds.Encapsulate(renderer->bounds());
        else bounds = renderer->bounds();
        any = true;
      }
    spawnable->radius = any ? bounds.extents.magnitude() : 0;

    if (live) {
      spawnable->SetupTemplate_WorldLoaded();
      std::vector<engine::ParticleSystem*> particles;
      tmpl->GetComponentsInChildren(particles);
      for (engine::ParticleSystem* ps : particles) ps->Simulate(0.01f, true);
      // Hiding comes after setup and the particle step. Copies of a hidden template start hidden
      // as well, so code that copies one has to switch the copy on.
      spawnable->SetSpawnableActive(false);
      world.MarkTemplate(tmpl);
    }
  }
}
