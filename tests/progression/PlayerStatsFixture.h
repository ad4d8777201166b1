// A game controller whose statistics logic carries small tables the tests can reason about, the save store
// registered from them, the local platform signed in, and a progress record set up as at start-up.
//
// Levels: row r needs 2 + r / 4 experience (2, 2, 2, 2, 3, ...); the rows for levels 2 to 6 unlock
//   2: Pickup_SpeedBoost    3: Feature_Multiplier, Ability_Magnet    4: Pickup_Jump, Undefined
//   5: Item_AbilitySlot2, Ability_Magnet2, Ability_Battery    6: Feature_BadgeArea1, Decal_1
// and the row for level 10 Feature_BadgeArea2; Decal_2 has an item entry but no row.
// Objectives (index: kind, counter or run, target, reward):
//   0: CoinsCollected run 10 r1   1: RegionsCleared counter 3 r2   2: SpeedBoosts_Collected counter 2 r1
//   3: Score run 1000 r3          4: CoinsCollected counter 50 r2  5: DistanceTraveled run 500 r3
//   6: Collisions counter 1 r1
// Abilities: 0 Magnet, 1 Magnet2 (upgrades Magnet), 2 Battery.
#pragma once

#include <memory>
#include <string>

#include "PlatformFixture.h"
#include "core/StringManager.h"
#include "progression/PlayerStats.h"

namespace progression_test {

inline PlayerStatsTables SmallTables() {
  PlayerStatsTables t;
  t.mLevelDefs.resize(PlayerStatsTables::kLevelRows);
  for (size_t r = 0; r < t.mLevelDefs.size(); ++r) {
    t.mLevelDefs[r].requiredXP = 2 + static_cast<int32_t>(r) / 4;
    t.mLevelDefs[r].triReward = 100 * static_cast<int32_t>(r + 1);
  }
  t.mLevelDefs[0].mUnlocks = {ItemID::Pickup_SpeedBoost};
  t.mLevelDefs[1].mUnlocks = {ItemID::Feature_Multiplier, ItemID::Ability_Magnet};
  t.mLevelDefs[2].mUnlocks = {ItemID::Pickup_Jump, ItemID::Undefined};
  t.mLevelDefs[3].mUnlocks = {ItemID::Item_AbilitySlot2, ItemID::Ability_Magnet2, ItemID::Ability_Battery};
  t.mLevelDefs[4].mUnlocks = {ItemID::Feature_BadgeArea1, ItemID::Decal_1};
  t.mLevelDefs[8].mUnlocks = {ItemID::Feature_BadgeArea2};
  for (ItemID id : {ItemID::Pickup_SpeedBoost, ItemID::Feature_Multiplier, ItemID::Ability_Magnet, ItemID::Pickup_Jump,
                    ItemID::Item_AbilitySlot2, ItemID::Ability_Magnet2, ItemID::Ability_Battery,
                    ItemID::Feature_BadgeArea1, ItemID::Decal_1, ItemID::Feature_BadgeArea2, ItemID::Decal_2,
                    ItemID::Level_tri_reward})
    t.mItemDefs.push_back({id, ""});
  auto obj = [&t](PlayerStatType type, bool counter, int32_t value, int32_t reward) {
    t.mAllObjectives.push_back({type, counter, value, reward});
  };
  obj(PlayerStatType::CoinsCollected, false, 10, 1);
  obj(PlayerStatType::RegionsCleared, true, 3, 2);
  obj(PlayerStatType::SpeedBoosts_Collected, true, 2, 1);
  obj(PlayerStatType::Score, false, 1000, 3);
  obj(PlayerStatType::CoinsCollected, true, 50, 2);
  obj(PlayerStatType::DistanceTraveled, false, 500, 3);
  obj(PlayerStatType::Collisions, true, 1, 1);
  t.mAbilityDefs = {{"magnet", ItemID::Ability_Magnet, ItemID::Undefined},
                    {"magnet2", ItemID::Ability_Magnet2, ItemID::Ability_Magnet},
                    {"battery", ItemID::Ability_Battery, ItemID::Undefined}};
  return t;
}

class PlayerStatsTest : public PlatformTest {
public:
  // The world a run plays (none: no world entered yet).
  enum class WorldKind { None, BuiltInWithLeaderboards, BuiltInWithout, User };

protected:
  void SetUp() override {
    PlatformTest::SetUp();
    StartGame(SmallTables());
  }
  void TearDown() override {
    StringManager::Unload();
    PlatformTest::TearDown();
  }

  // What the load sequence does for the progress: the store registered from the tables, the platform up,
  // the stored save adopted, the record set up from it.
  void StartGame(PlayerStatsTables tables) {
    engine::LogCapture quiet;
    logic = mGame->mStatsLogic.Get();
    EXPECT_EQ(logic->SetTables(std::move(tables)), 0);
    SaveGame::ResetProcessState();
    SaveGame::Init();
    MakePlatform();
    StartPlatform();
    std::optional<SaveGame::KeyList> list;
    mGame->StartRoutine(Platform::DoLoadLocal([&](std::optional<SaveGame::KeyList> l) { list = std::move(l); }));
    Frames(1);
    SaveGame::Load(SaveGame::KeyListToDictionary(list));
    stats = std::make_shared<PlayerCurrentStats>();
    mGame->mStats = stats;
    logic->InitializeStats(*stats);
  }
  // Quitting, starting again over the same data folder, and the same start-up.
  void RestartGame(PlayerStatsTables tables) {
    Platform::SetPlatform(nullptr);
    Restart();
    StartGame(std::move(tables));
  }
  // The game in a state, playing a world of that kind.
  void Put(CurrentGameState state, WorldKind kind) {
    mGame->mCurrentState = state;
    if (kind == WorldKind::None) {
      mGame->currentMasterWorldInfo = nullptr;
      return;
    }
    auto w = std::make_shared<WorldInfo>();
    w->localFile.folder = kind == WorldKind::User ? (mTmp / "UserWorlds") : std::string(WorldInfo::BUILTIN_WORLD_DIR);
    w->hasLeaderboards = kind == WorldKind::BuiltInWithLeaderboards;
    mGame->currentMasterWorldInfo = w;
  }
  // The end-of-run payout: pending experience committed one point at a time, each due level-up carried out.
  int Payout() {
    int levelUps = 0;
    while (stats->mCurrentRoundPendingXP > 0 && !PlayerStats::IsMaxLevel(*stats))
      if (logic->CommitXPAndCheckLevelUp(*stats, 1)) {
        logic->DoLevelup(*stats);
        ++levelUps;
      }
    return levelUps;
  }
  void Update(PlayerStatType type, int32_t amount) { logic->UpdateStat(stats.get(), type, amount); }
  int64_t Run(PlayerStatType type) const { return PlayerStats::GetStat(*stats, type, false); }
  int64_t Life(PlayerStatType type) const { return PlayerStats::GetStat(*stats, type, true); }

  PlayerStats* logic = nullptr;
  std::shared_ptr<PlayerCurrentStats> stats;
};

}  // namespace progression_test
