// [Progression][ProgressKeys] The progress save keys: registration, a first start, what loading repairs in
// damaged keys, the full reset, and a scripted run whose progress survives a real save and a restart.
#include <gtest/gtest.h>

#include "PlayerStatsFixture.h"
#include "engine/io/Prefs.h"

using engine::LogCapture;
using engine::LogLevel;
using progression_test::PlayerStatsTest;
using progression_test::SmallTables;
using T = PlayerStatType;

namespace {

// The empty subclass gives these tests a suite name of their own while they share the fixture's
// set-up and helpers.
class ProgressKeys : public PlayerStatsTest {};

TEST_F(ProgressKeys, RegisteredAfterTheStoreKeysWithOneStatePerObjective) {
  const auto& keys = SaveGame::ReadOnlySaveKeys();
  // Seven objectives add seven keys behind the 64 of the store, so the first state is at index 64
  // and the last at 70.
  ASSERT_EQ(keys.size(), 64u + 7u);
  EXPECT_EQ(keys[64].key, "ObjectiveState_0");
  EXPECT_EQ(keys[64].type, SaveKeyType::Int);
  EXPECT_EQ(keys[64].updateType, SaveUpdateType::Greater);
  EXPECT_EQ(keys.back().key, "ObjectiveState_6");
}

TEST_F(ProgressKeys, AFirstStartFillsTheSlotsInOrderAndStampsTheDay) {
  EXPECT_EQ(stats->Level, 1);
  EXPECT_EQ(stats->mXpTowardsNextLevel, 0);
  EXPECT_EQ(std::count(stats->mStatsTotals.begin(), stats->mStatsTotals.end(), 0), 31);
  EXPECT_EQ(stats->mCurrentObjectives, (std::array<int32_t, 3>{0, 1, 3}));
  EXPECT_EQ(stats->mAssignedAbilities, (std::array<int32_t, 3>{-1, -1, -1}));
  EXPECT_EQ(stats->leftDecal, -1);
  EXPECT_EQ(stats->rightDecal, -1);
  EXPECT_EQ(stats->mSaveDateCode, mGame->GetDateSeed()) << "datecode 0 is replaced by the day seed";
  EXPECT_EQ(std::count(stats->mUnlockedItems.begin(), stats->mUnlockedItems.end(), true), 0);
  EXPECT_EQ(logic->numStats, 31);
}

TEST_F(ProgressKeys, LoadingRepairsDamagedKeys) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, SaveValue>> keys;
    const char* logged;  // null: nothing to say
    // Runs on the freshly loaded record, after the log has been tested.
    std::function<void(const PlayerCurrentStats&)> check;
  };
  const Case cases[] = {
      {"a level above 24 is 24",
       {{"Stats.Level", int32_t{31}}},
       "Level exceeded the max!",
       [&](const PlayerCurrentStats& s) {
         // The level is lowered before the unlocks are derived, so level 31 still yields the items
         // of the real rows, such as the one from level 10.
         EXPECT_EQ(s.Level, 24);
         EXPECT_TRUE(logic->IsItemUnlocked(s, ItemID::Feature_BadgeArea2));
         EXPECT_EQ(s.mCurrentObjectives, (std::array<int32_t, 3>{-1, -1, -1})) << "no objectives at the top";
       }},
      {"a slot whose objective is complete is refilled from 0",
       {{"objective_slot_1", int32_t{1}}, {"objective_progress_1", int64_t{2}}, {"ObjectiveState_1", int32_t{1}}},
       "Attempting to fix broken objective. Objective index:1",
       [&](const PlayerCurrentStats& s) {
         // Objective 4 is the other one with slot 1's reward of 2. The stored progress of 2
         // belonged to objective 1 and must not be credited to it.
         EXPECT_EQ(s.mCurrentObjectives[1], 4);
         EXPECT_EQ(s.mCurrentObjectiveTotals[1], 0);
       }},
      {"an objective whose pickup is locked again is refilled",
       {{"objective_slot_0", int32_t{2}}, {"objective_progress_0", int64_t{1}}},
       "Attempting to fix broken objective. Objective index:2",
       [&](const PlayerCurrentStats& s) { EXPECT_EQ(s.mCurrentObjectives[0], 0); }},
      {"an index past a shortened list is refilled",
       {{"objective_slot_2", int32_t{40}}, {"objective_progress_2", int64_t{9}}},
       "Attempting to fix broken objective. Objective index:40",
       [&](const PlayerCurrentStats& s) {
         // Seven objectives end at index 6, so 40 names none. The stored 9 is dropped together
         // with it.
         EXPECT_EQ(s.mCurrentObjectives[2], 3);
         EXPECT_EQ(s.mCurrentObjectiveTotals[2], 0);
       }},
      {"one objective in two slots (a merge of two copies): the later slot gets another",
       {{"objective_slot_0", int32_t{4}}, {"objective_slot_1", int32_t{4}}, {"objective_progress_1", int64_t{7}}},
       "Attempting to fix broken objective. Objective index:4",
       [&](const PlayerCurrentStats& s) {
         // The earlier slot keeps the shared objective. The later one takes objective 1, which
         // also has reward 2, so no objective can be paid from two slots.
         EXPECT_EQ(s.mCurrentObjectives[0], 4);
         EXPECT_EQ(s.mCurrentObjectives[1], 1);
       }},
      {"an empty slot 0 is filled after the others, avoiding their objectives and kinds",
       {{"objective_slot_0", int32_t{-1}}, {"objective_slot_1", int32_t{4}}, {"objective_slot_2", int32_t{5}}},
       nullptr,
       [&](const PlayerCurrentStats& s) {
         // Slot 0 wants reward 1. Objective 2 is locked at level 1 and objective 0 counts coins
         // like objective 4 in slot 1, which leaves 6. Filling slot 0 first would have missed that
         // clash.
         EXPECT_EQ(s.mCurrentObjectives, (std::array<int32_t, 3>{6, 4, 5})) << "the tris objective 0 shares a kind";
       }},
      {"a right-wing decal while that area is locked is dropped",
       {{"Stats.Level", int32_t{7}}, {"leftDecal", int32_t{36}}, {"rightDecal", int32_t{37}}},
       nullptr,
       [&](const PlayerCurrentStats& s) {
         // The two wing areas unlock separately: level 7 is enough for the left one, while the
         // right one is still locked.
         EXPECT_EQ(s.leftDecal, 36);
         EXPECT_EQ(s.rightDecal, -1);
       }},
      {"an ability slot naming no ability is emptied; a slotted ability takes its upgrade",
       {{"Stats.Level", int32_t{5}}, {"ability_slot_0", int32_t{0}}, {"ability_slot_1", int32_t{12}}},
       "ability_slot_1 held 12, which is no ability",
       [&](const PlayerCurrentStats& s) {
         // Level 5 has unlocked the second magnet, so ability 0 becomes 1 in its slot. The bad 12
         // is cleared to -1 and not replaced by another ability.
         EXPECT_EQ(s.mAssignedAbilities, (std::array<int32_t, 3>{1, -1, -1}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the keys of the row before, so that a row damages nothing but what it lists.
    SaveGame::ResetKeys();
    LogCapture cap;
    for (const auto& [k, v] : c.keys) SaveGame::saveData()->Set(k, v);
    // Loading goes into a new record, since values left in the old one could hide a key that was
    // not read. The game gets the same record, so both work on one state.
    stats = std::make_shared<PlayerCurrentStats>();
    mGame->mStats = stats;
    logic->InitializeStats(*stats);
    if (c.logged) {
      EXPECT_TRUE(cap.Contains(c.logged));
    }
    c.check(*stats);
  }
}

TEST_F(ProgressKeys, AMismatchedRecordIsRefusedAndTouchesNothingFurther) {
  PlayerCurrentStats odd;
  odd.mStatsTotals.assign(5, 0);
  LogCapture cap;
  // The record has 5 totals where the tables define 31 kinds. The second argument is false for
  // loading and true for saving.
  EXPECT_FALSE(logic->SerializeStats(odd, false));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Error trying to serialize player stats!"));
}

TEST_F(ProgressKeys, AResetKeepsQualityAndTermsAndEverythingElseStartsOver) {
  stats->Level = 9;
  stats->mStatsTotals[static_cast<size_t>(T::Score)] = 5000;
  stats->mObjectiveStates[0] = true;
  stats->mAssignedAbilities = {0, -1, -1};
  stats->leftDecal = 36;
  // Puts the changed values into the save keys, so that the reset has stored progress to clear and
  // not just the record in memory.
  logic->SerializeStats(*stats, true);
  SaveGame::SetInt("Quality", 2);
  SaveGame::SetInt("acceptedTerms", 1);
  SaveGame::SetInt("TrailIndex", 3);
  {
    LogCapture quiet;
    logic->ResetAllStats(*stats);
    Frames(1);
  }
  EXPECT_EQ(stats->Level, 1);
  EXPECT_EQ(stats->mStatsTotals[static_cast<size_t>(T::Score)], 0);
  EXPECT_FALSE(stats->mObjectiveStates[0]);
  EXPECT_EQ(stats->mCurrentObjectives, (std::array<int32_t, 3>{0, 1, 3}));
  EXPECT_EQ(stats->mAssignedAbilities[0], -1);
  EXPECT_EQ(stats->leftDecal, -1);
  EXPECT_EQ(SaveGame::GetInt("Quality", 0), 2);
  EXPECT_EQ(SaveGame::GetInt("acceptedTerms", 0), 1);
  // TrailIndex stands for the keys that are not kept: it is gone from the data, not merely set
  // back to 0.
  EXPECT_EQ(SaveGame::saveData()->Find("TrailIndex"), nullptr);
  EXPECT_EQ(SaveGame::GetInt("Stats.Level", 0), 1);
  // The default of 9 tells a stored 0 from a missing key.
  EXPECT_EQ(SaveGame::GetInt("ObjectiveState_0", 9), 0);
  EXPECT_EQ(SaveGame::GetInt("datecode", 0), mGame->GetDateSeed());
}

// A run as the craft would report it, in a built-in world with leaderboards; then the end-of-run steps, a
// save to the stored preferences, quitting, and starting again.
TEST_F(ProgressKeys, AScriptedRunSurvivesASaveAndARestart) {
  Put(GS_Playing, WorldKind::BuiltInWithLeaderboards);
  // Clears the run's values once the state and world allow counting, so the sums below start from
  // 0.
  logic->ResetRound(stats.get());
  Update(T::MultiplierReached, 1);
  Update(T::RoundsPlayed, 1);
  // Each region brings 6 coins and 6 * 50 = 300 points. The tenth coin, which completes objective
  // 0, falls in the second region.
  for (int region = 0; region < 3; ++region) {
    for (int tri = 0; tri < 6; ++tri) {
      Update(T::CoinsCollected, 1);
      Update(T::CoinsCollected_Region, 1);
      Update(T::Score, 50);
      Update(T::Score_Region, 50);
    }
    Update(T::DistanceTraveled, 9000);
    for (int s = 0; s < 10; ++s) Update(T::SecondsPlayed, 1);
    // Reported before the region's end, so the second of the three regions is not clean and the
    // run has 2 clean ones.
    if (region == 1) Update(T::Collisions, 1);
    Update(T::RegionsCleared, 1);
    // The per-region kinds give back exactly what the region added, 6 coins and 300 points, which
    // is why their lifetime totals are 0 after the restart.
    Update(T::CoinsCollected_Region, -6);
    Update(T::Score_Region, -300);
  }
  // 18 tris (10 in a run: objective 0) and 3 regions (the counter, objective 1), but 900 of the 1000
  // points objective 3 asks for in one run.
  EXPECT_EQ(Run(T::CoinsCollected), 18);
  EXPECT_EQ(Run(T::Regions_NoCollisions), 2);
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 0));
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 1));
  EXPECT_FALSE(logic->ObjectiveIsComplete(*stats, 3));
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 3);

  // The end of the run: game over, the payout (a level-up and a point toward level 3), the slots
  // of the completed objectives refilled, and the save that closes the run.
  Put(GS_GameOver, WorldKind::BuiltInWithLeaderboards);
  // Runs before the payout, so that a reward it finds is paid with this run. The 3 pending points
  // then give level 2 for 2 and leave 1.
  logic->EndRoundFixObjectives(*stats);
  EXPECT_EQ(Payout(), 1);
  // Refilling comes after the payout because level 2 has just unlocked the speed boost: slot 0 can
  // now take objective 2, which would still be refused at level 1. Slot 1 takes objective 4.
  for (int32_t s = 0; s < 3; ++s)
    if (logic->ObjectiveIsComplete(*stats, stats->mCurrentObjectives[static_cast<size_t>(s)]))
      logic->AssignObjectiveForSlot(s, *stats);
  // The magnet is assigned while still locked. Loading keeps the slot, since 0 names an ability,
  // and no unlock comes with it.
  stats->mAssignedAbilities = {0, -1, -1};
  stats->leftDecal = 36;  // kept only once the left wing area is unlocked: not yet, so it goes on loading
  // Must follow the refill: objective 4 has just started from 0 in slot 1 and gets these 2, while
  // the lifetime total goes from 18 to 20.
  Update(T::CoinsCollected, 2);  // on the end-of-run screen, still counted toward the new counter
  // A copy by value, because the restart below gives the test another record to compare with it.
  const PlayerCurrentStats before = *stats;
  ASSERT_EQ(before.Level, 2);
  ASSERT_EQ(before.mXpTowardsNextLevel, 1);
  ASSERT_EQ(before.mCurrentObjectives, (std::array<int32_t, 3>{2, 4, 3}));
  ASSERT_EQ(before.mCurrentObjectiveTotals[1], 2);
  {
    LogCapture quiet;
    logic->SaveToDisk(*stats, true);
    Frames(1);
  }
  ASSERT_TRUE(engine::Prefs::HasKey("XmlSerializedGameData")) << "written to the stored preferences";

  // From here on stats is the record loaded from the stored preferences.
  RestartGame(SmallTables());
  EXPECT_EQ(stats->Level, 2);
  EXPECT_EQ(stats->mXpTowardsNextLevel, 1);
  EXPECT_EQ(stats->mStatsTotals, before.mStatsTotals);
  EXPECT_EQ(Life(T::CoinsCollected), 20);
  EXPECT_EQ(Life(T::Regions_NoCollisions), 2);
  EXPECT_EQ(Life(T::CoinsCollected_Region), 0) << "the region ends took their counts back";
  EXPECT_EQ(stats->mObjectiveStates, before.mObjectiveStates);
  EXPECT_EQ(stats->mCurrentObjectives, before.mCurrentObjectives);
  EXPECT_EQ(stats->mCurrentObjectiveTotals, before.mCurrentObjectiveTotals);
  EXPECT_EQ(stats->mAssignedAbilities, before.mAssignedAbilities);
  EXPECT_EQ(stats->leftDecal, -1) << "the left wing area comes at level 6";
  EXPECT_EQ(std::count(stats->mCurrentRoundStats.begin(), stats->mCurrentRoundStats.end(), 0), 31)
      << "per-run values are not stored";
  // Unlocks are derived again: exactly those of the row of level 2.
  PlayerCurrentStats derived = *stats;
  logic->AutoUnlockItemsFromLevel(derived);
  EXPECT_EQ(stats->mUnlockedItems, before.mUnlockedItems);
  EXPECT_EQ(stats->mUnlockedItems, derived.mUnlockedItems);
  EXPECT_TRUE(logic->IsItemUnlocked(*stats, ItemID::Pickup_SpeedBoost));
  EXPECT_FALSE(logic->IsItemUnlocked(*stats, ItemID::Ability_Magnet));
  EXPECT_EQ(std::count(stats->mUnlockedItems.begin(), stats->mUnlockedItems.end(), true), 1);
}

}  // namespace
