// One world: its settings, object definitions, events, player parameters and spawn patterns. A world's
// records form a tree under its WorldSaveData; nothing is shared between two worlds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "world/ColorSerialized.h"
#include "world/GameEventsCollection.h"
#include "world/MaterialRef.h"
#include "world/PlayerDefinition.h"
#include "world/SkyColorMoment.h"
#include "world/SpawnObjectInfo.h"
#include "world/SpawnPatternCollection.h"

namespace engine {
class Material;
class MeshRenderer;
class SceneObject;
class Transform;
}  // namespace engine
class SpawnObjectScriptBase;

class WorldDefinition {
public:
  static constexpr const char* kReflectName = "WorldDefinition";
  // Stamped into a world by every save; not examined when loading.
  static constexpr float WORLD_FILE_VERSION = 1.01f;

  float worldDefVersion = WORLD_FILE_VERSION;
  // Carried with the world; nothing interprets it.
  int32_t worldCommunityVersion = 1;
  std::string worldName = "Unnamed World";
  std::string worldAuthor = "Unknown Author";
  std::string worldDescription;
  // The world's id on a world-sharing service; cleared when a world is duplicated.
  std::string communitySharedID;
  // Region length: 0 keeps the spawner's default, a positive value is chunks, -1 makes the first region
  // endless, other negative values give regions without patterned chunks.
  int32_t stageLengthOverride = 0;
  bool skipIntro = false;
  ColorSerialized ambientLightColorDefault{127, 127, 127, 255};
  float sunLightDefaultIntensity = 0.25f;
  // Sun angle in degrees when a run starts.
  float sunBeginRotation = 60;
  // Degrees per second by which the sun sets.
  float sunRotationRate = 0.2f;
  float fogDensityPct = 0;
  // Carried only: the craft's speed increase comes from playerDef.speedIncreasePerRegion.
  float speedIncreasePerRegion = 0.2f;
  // Heading of the sun around the up axis, degrees.
  float sunRotationAroundUp = 0;
  // In ascending mTime.
  std::vector<SkyColorMoment> skyColors;
  // No shadow test: the craft never loses power to shade.
  bool ignoreShadows = false;
  bool overrideMusic = false;
  // Asset-library id of the world's own music track.
  std::optional<std::string> overrideMusicId;
  MaterialRef skyMaterial;
  MaterialRef groundMaterial;
  bool showGround = true;
  bool groundIsWater = false;
  bool showHorizon = true;
  bool spawnClouds = true;
  bool alwaysSpawnClouds = false;
  float cloudDensity = 1;
  // Runtime: load completion has run.
  bool bFullyLoaded = false;
  // Set by load completion when the pattern templates were built with mirrored (water) geometry.
  bool hasBakedReflections = false;
  // A definition's position here is its class index.
  std::vector<SpawnObjectInfo> ObjectDefinitions;
  GameEventsCollection gameEvents;
  PlayerDefinition playerDef;
  SpawnPatternCollection patterns;
  // Runtime: ids of the definitions whose templates are being built, for cycle detection.
  std::vector<std::string> mObjectSpawnStack;
  // Runtime: some template or pattern was merged for play. Merging drops the authored children and pattern
  // objects, so such a world is never saved.
  bool bMergedForPlay = false;

  bool fullyLoaded() const { return bFullyLoaded; }
  void SetFullyLoaded(bool loaded) { bFullyLoaded = loaded; }

  // The first definition whose id equals id (exact, case-sensitive) and its class index; false with no
  // definition and -1 when none matches.
  bool GetSpawnObjectInfo(const std::string& id, SpawnObjectInfo*& info, int32_t& classIdx);
  // The class index of that definition, or -1.
  int32_t GetSpawnObjectIndex(const std::string& id) const;

  void Reflect(engine::FieldVisitor& v);

  // --- Object templates (WorldDefinitionTemplates.cpp) --------------------------------------------------
  // Each definition becomes a hidden template built from an asset-library base object, from which the pools
  // copy instances. Static definitions (no event, nothing that moves) have their parts merged into one mesh
  // per material outside the editor.
  //
  //   engine::SceneObject* t = world.ConstructSpawnObjectPrefab(def, classIdx, false, nullptr, true);
  //   world.Cleanup();   // every template goes (at the end of the frame)

  // Materials in first-seen order, each with the renderers drawn with it. Raw pointers: only within one merge.
  using PerMaterialList = std::vector<std::pair<std::shared_ptr<engine::Material>, std::vector<engine::MeshRenderer*>>>;

  // Builds (or rebuilds) spawnObject's template; none (logged) without a base object or on a cycle.
  // isRootObject has no effect.
  engine::SceneObject* ConstructSpawnObjectPrefab(SpawnObjectInfo& spawnObject, int32_t classIdx, bool editorMode,
                                                  std::shared_ptr<engine::Material> overrideMaterial,
                                                  bool isRootObject);
  // Bakes the scales of obj and its descendants into their meshes (and primitive colliders); every local
  // scale ends at one and every part keeps its place.
  static void BakeObjectScale(engine::SceneObject& obj);
  // aPos in aOld's local space, expressed in aNew's.
  static engine::Vector3 Bake(const engine::Transform& aOld, const engine::Transform& aNew, engine::Vector3 aPos);
  // Merges the meshes under masterObj per material; moves it to the origin (the caller places it) and
  // empties spawnInfo's children. Always true.
  static bool CombineObjectMeshes(engine::SceneObject& masterObj, SpawnObjectInfo& spawnInfo,
                                  bool setupReflectedGeometry);
  static void CombineMeshes_PerMatList(engine::SceneObject& masterObject, PerMaterialList& perMatList,
                                       bool setupCollider, SpawnObjectInfo& spawnInfo, bool setupReflectedGeometry);
  // A reused instance of a dynamic definition gets its attached parts back in place; a missing part comes
  // fresh from its pool.
  void ResetSpawnObject(SpawnObjectScriptBase& liveObject, SpawnObjectInfo& objectDefinition);
  // Destroys every template of the world (at the end of the frame).
  void Cleanup();

  static inline engine::Ref<engine::SceneObject> jointHelper;
  static inline engine::Ref<engine::SceneObject> bakeHelper;
  static inline PerMaterialList perMatListColliding;
  static inline PerMaterialList perMatListNonColliding;
};
