// A pickup in the field: the craft flies through it for a boost, a jump, a tri, a shield or a region warp,
// or takes a pain hit. It reaches the field as an ordinary spawn class of a pattern or from a random pickup
// spawner (Powerup_RandomSpawner), and goes back where it came from once taken.
//
//   powerup->ResetRadius(game);     // the collision radius follows the magnet scale
//   powerup->DoTouchPlayer(craft);  // the accepted pickup: the craft's effect, the hit effect, pooled
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "progression/ItemID.h"
#include "world/SpawnObjectScriptBase.h"

class GameState;
class Player;
class Powerup_RandomSpawner;
class WorldSpawnManager;
namespace engine {
class AudioClip;
}

class Powerup : public SpawnObjectScriptBase {
  ENGINE_COMPONENT(Powerup)
  enum PowerupType : int32_t {
    PT_Boost = 0,
    PT_Jump = 1,
    PT_Coin = 2,
    PT_Pain = 3,
    PT_RegionWarp = 4,
    PT_Shield = 5,
    PT_PowerupTypeCount = 6,
  };

  Powerup();
  Powerup(const Powerup&) = default;

  PowerupType mType = PT_Coin;
  std::shared_ptr<engine::AudioClip> mPickupSound;
  // When set, a pooled copy of the effect for this kind plays where the pickup was taken.
  engine::Ref<engine::SceneObject> mHitEffect;
  bool setRadius = false;
  // At magnet scale 1.
  float defaultCollisionRadius = 20;
  engine::Ref<Powerup_RandomSpawner> mySpawner;
  int32_t mySpawnerPrefabIndex = -1;
  // Set at the first contact, so a refused pickup ignores the craft until it is placed again.
  bool hit = false;

private:
  // Whether this instance is in allSpawnedPowerups; a copy starts out unlisted.
  struct Unlisted {
    bool listed = false;
    Unlisted() = default;
    Unlisted(const Unlisted&) {}
    Unlisted& operator=(const Unlisted&) { return *this; }
  } mListed;

public:

  static inline WorldSpawnManager* spawnManager = nullptr;
  // Every pickup made since the list was last emptied; the magnet change resizes them all.
  static std::vector<engine::Ref<Powerup>>& allSpawnedPowerups();
  static void ResetAllPowerupsList();
  // Into allSpawnedPowerups, once per instance (a pooled copy is made inactive and never wakes).
  void AddToSpawnedList();

  void ResetRadius(GameState* game);
  void SetOwnerSpawner(Powerup_RandomSpawner* spawner, int32_t prefabIdx);
  // The craft's collider entered the trigger: line of sight, the craft's consent, the magnet, the effect.
  void TouchedBy(Player* player, engine::Collider& craftCollider);
  void DoTouchPlayer(Player* player);
  void DoDeath();

  bool IsDynamic() override { return true; }
  void OnSpawnedInWorld() override;
  void SetupTemplate_WorldLoaded() override;
  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::FieldVisitor& v) override;
};

// One row of the pickup table (the spawn manager's mPowerupPrefabs).
class PowerupPrefabInfo {
public:
  engine::Ref<engine::SceneObject> Template;
  float mFrequency = 0;
  // Region indices, 0-based; mMaxStage -1 has no upper limit.
  int32_t mMinStage = 0;
  int32_t mMaxStage = -1;
  ItemID mRequiredItemUnlock = ItemID::Undefined;
  // Least spacing along x between two random spawns of the same kind.
  float mMinDistanceBetween = 0;

  void Reflect(engine::FieldVisitor& v);
};
