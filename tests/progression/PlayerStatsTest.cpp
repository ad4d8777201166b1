// [Progression][PlayerStats] Statistics and their gating, objectives (choice, validation, completion),
// experience and levels, unlocks and abilities, on the small tables of PlayerStatsFixture.h.
#include <gtest/gtest.h>

#include "PlayerStatsFixture.h"

using engine::LogCapture;
using engine::LogLevel;
using progression_test::PlayerStatsTest;
using T = PlayerStatType;

namespace {

using Kind = PlayerStatsTest::WorldKind;

// --- Statistics ----------------------------------------------------------------------------------------------

TEST_F(PlayerStatsTest, Statistics_CountOnlyWhereTheGameStateAndTheWorldAllowIt) {
  // The launch-screen, edit-mode and uninitialised rows count with no regard to a leaderboard
  // world. The playing and game-over rows count in the built-in world with leaderboards and in no
  // other listed world.
  struct Case {
    const char* what;
    CurrentGameState state;
    Kind world;
    bool inPortal;
    bool counts;
  };
  const Case cases[] = {
      {"launch screen, no world yet", GS_LaunchScreen, Kind::None, false, true},
      {"launch screen after a user world", GS_LaunchScreen, Kind::User, false, true},
      {"edit mode", GS_EditMode, Kind::User, false, true},
      {"not yet initialised", GS_Unititialized, Kind::None, false, true},
      {"playing a built-in world with leaderboards", GS_Playing, Kind::BuiltInWithLeaderboards, false, true},
      {"in a portal world taken from one", GS_Playing, Kind::BuiltInWithLeaderboards, true, true},
      {"game over there (a quick restart)", GS_GameOver, Kind::BuiltInWithLeaderboards, false, true},
      {"playing a built-in world without leaderboards", GS_Playing, Kind::BuiltInWithout, false, false},
      {"playing a user world", GS_Playing, Kind::User, false, false},
      {"game over in a user world", GS_GameOver, Kind::User, false, false},
      {"playing with no world entered", GS_Playing, Kind::None, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logic->ResetRound(stats.get());
    // ResetRound keeps the progress of counter objectives. Without this line the counting rows
    // would add up in slot 1, and the third would reach the target of 3 and complete the
    // objective.
    stats->mCurrentObjectiveTotals = {};
    // Lifetime totals carry on from row to row, so the difference is tested, not the total.
    const int64_t lifeBefore = Life(T::RegionsCleared);
    Put(c.state, c.world);
    // Written for each row, so that the portal row's true does not leak into the rows after it.
    mGame->inPortalWorld = c.inPortal;
    Update(T::RegionsCleared, 1);
    const int64_t expected = c.counts ? 1 : 0;
    EXPECT_EQ(Run(T::RegionsCleared), expected);
    EXPECT_EQ(Life(T::RegionsCleared) - lifeBefore, expected);
    // Slot 1 holds the counter objective on regions.
    ASSERT_EQ(stats->mCurrentObjectives[1], 1);
    EXPECT_EQ(stats->mCurrentObjectiveTotals[1], expected) << "objective progress follows the same rule";
  }
}

// A clean region is derived. A collision raises bCollidedThisRegion; the RegionsCleared update
// that ends the region adds to Regions_NoCollisions if the flag is down, then lowers it. A bump
// must therefore be reported before its region ends. Here four regions, the third with a bump,
// give 3 clean ones.
TEST_F(PlayerStatsTest, Statistics_RegionsWithoutACollisionAreCountedAndPushed) {
  Update(T::RegionsCleared, 0);
  Update(T::Collisions, 0);
  EXPECT_FALSE(stats->bCollidedThisRegion) << "an amount of 0 sets nothing";
  EXPECT_EQ(Run(T::Regions_NoCollisions), 0) << "and clears no region";

  {
    // The platform turns the run's count into achievement progress (3, 6 and 9 clean regions).
    LogCapture pushed;
    Update(T::RegionsCleared, 1);
    EXPECT_TRUE(pushed.Contains("achievement_steady progress: 33.3"));
    Update(T::RegionsCleared, 1);
    EXPECT_TRUE(pushed.Contains("achievement_steady progress: 66.6")) << "pushed with the run's value after each";
  }
  EXPECT_EQ(Run(T::Regions_NoCollisions), 2);
  Update(T::Collisions, 1);
  EXPECT_TRUE(stats->bCollidedThisRegion);
  Update(T::RegionsCleared, 1);
  EXPECT_EQ(Run(T::Regions_NoCollisions), 2) << "the region with a bump is not clean";
  EXPECT_FALSE(stats->bCollidedThisRegion) << "the next region starts clean";
  Update(T::RegionsCleared, 1);
  EXPECT_EQ(Run(T::Regions_NoCollisions), 3);
  EXPECT_EQ(Life(T::Regions_NoCollisions), 3);
  EXPECT_EQ(Run(T::RegionsCleared), 4);
}

TEST_F(PlayerStatsTest, Statistics_RegionEndsTakeBackWhatTheRegionCounted) {
  // A per-run objective on a per-region kind is met only within one region.
  PlayerStatsTables t = progression_test::SmallTables();
  // The table holds a single objective, so it lands in slot 0 as index 0: 20 coins, per run,
  // reward 1.
  t.mAllObjectives = {{T::CoinsCollected_Region, false, 20, 1}};
  RestartGame(std::move(t));
  ASSERT_EQ(stats->mCurrentObjectives[0], 0);
  Update(T::CoinsCollected_Region, 15);
  // The run value goes from 15 back to 0. If it stayed, the 19 coins that follow would make 34 and
  // complete the objective across two regions.
  Update(T::CoinsCollected_Region, -15);  // the region ends with 15
  EXPECT_EQ(Run(T::CoinsCollected_Region), 0);
  EXPECT_EQ(Life(T::CoinsCollected_Region), 0) << "the lifetime total falls back too";
  Update(T::CoinsCollected_Region, 19);
  EXPECT_FALSE(logic->ObjectiveIsComplete(*stats, 0));
  // 19 + 1 meets the target exactly, which is enough. The reward goes to the pending experience,
  // not straight to the level.
  Update(T::CoinsCollected_Region, 1);
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 0));
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 1);
}

TEST_F(PlayerStatsTest, Statistics_NegativeAmountsLowerCountersAndTheRunFallsBackToZero) {
  Update(T::CoinsCollected, 30);
  ASSERT_EQ(stats->mCurrentObjectives[2], 3);
  // Slot 0's objective (10 tris in a run) is met by the 30; the counter of 50 tris is in no slot yet.
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 0));
  Update(T::Score, 400);
  Update(T::Score, -100);
  EXPECT_EQ(Run(T::Score), 300);
  EXPECT_EQ(Life(T::Score), 300);
  EXPECT_EQ(PlayerStats::GetStat(*stats, T::Undefined, true), 0);
  EXPECT_EQ(PlayerStats::GetStat(*stats, T::Undefined, false), 0);

  LogCapture cap;
  // A null record is logged as an error and the call returns.
  logic->UpdateStat(nullptr, T::Score, 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "player current stats was null!"));

  logic->ResetRound(stats.get());
  EXPECT_EQ(Run(T::Score), 0);
  EXPECT_EQ(Run(T::CoinsCollected), 0);
  EXPECT_EQ(Life(T::CoinsCollected), 30) << "lifetime totals stay";
  EXPECT_FLOAT_EQ(PlayerStats::GetScoreMultiplier(*stats), 1.0f);
}

TEST_F(PlayerStatsTest, ResetRound_CommitsExperienceThePayoutLeftBehind) {
  // Slot 0 completes (1 point) and slot 2 (3 points): 4 pending, and level 2 needs 2, level 3 needs 2.
  Update(T::CoinsCollected, 10);
  // Exactly 1000 points in the run meet objective 3, worth 3, on top of the 1 from objective 0.
  Update(T::Score, 1000);
  ASSERT_EQ(stats->mCurrentRoundPendingXP, 4);
  // No end-of-run payout ran (or it skipped a slot whose reward grid did not match): the next fresh run
  // still gives the player what was earned.
  LogCapture cap;
  // The reset pays the 4 points as a payout would: 2 are used up by level 2 and 2 by level 3,
  // leaving 0. The pending amount drops to 0 as well, so another reset has nothing to pay again.
  logic->ResetRound(stats.get());
  EXPECT_EQ(stats->Level, 3);
  EXPECT_EQ(stats->mXpTowardsNextLevel, 0);
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 0);
  // The unlock shows that the committed levels also brought their items and did not merely change
  // the number.
  EXPECT_TRUE(logic->IsItemUnlocked(*stats, ItemID::Feature_Multiplier));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Committing 4 experience left over"));
}

// --- Objectives ----------------------------------------------------------------------------------------------

TEST_F(PlayerStatsTest, Objectives_EachSlotFavoursItsRewardAndAvoidsKindsInPlay) {
  // A fresh record: slot 0 takes the first reward-1 objective, slot 1 the first reward-2, slot 2 reward-3.
  EXPECT_EQ(stats->mCurrentObjectives, (std::array<int32_t, 3>{0, 1, 3}));
  EXPECT_EQ(logic->GetNumObjectivesForCurrentLevel(*stats), 3);
  EXPECT_TRUE(logic->IsAssignedObjective(1, *stats));
  EXPECT_FALSE(logic->IsAssignedObjective(-1, *stats));

  // Slot 0 again, with objective 0 done: 2 needs the speed boost (locked), so the collision counter (6).
  Update(T::CoinsCollected, 10);
  // Objective 0 still sits in slot 0, but its completion rules it out. The call stores its choice
  // in the slot as well as returning it.
  EXPECT_EQ(logic->AssignObjectiveForSlot(0, *stats), 6);
  struct Case {
    const char* what;
    std::vector<int32_t> done;
    // The objective index held by each slot, -1 for an empty one.
    std::array<int32_t, 3> slots;
    int32_t slot;
    int32_t expected;
  };
  // In the second row objective 1 is done, so objective 4 is the one left at slot 1's reward of 2.
  // It shares the coin kind with slot 0, yet wins over rewards 1 and 3: a shared kind weighs less
  // in the choice than a wrong reward. Objective 2 is no candidate in these rows, because the
  // player is still at level 1 and the speed boost is locked.
  const Case cases[] = {
      {"a kind in play loses to an equal objective of another kind", {}, {0, -1, 3}, 1, 1},
      {"but still beats the other rewards", {1}, {0, -1, -1}, 1, 4},
      {"an equal score goes to the earlier objective", {}, {-1, -1, -1}, 2, 3},
      {"overshooting costs double: slot 0 takes reward 2 before reward 3", {0, 6}, {-1, -1, -1}, 0, 1},
      {"falling short costs single: slot 2 takes reward 2 before reward 1", {3, 5}, {-1, -1, -1}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The states are rebuilt from nothing, so objective 0, completed above, is open again unless
    // the row lists it.
    std::fill(stats->mObjectiveStates.begin(), stats->mObjectiveStates.end(), false);
    for (int32_t d : c.done) stats->mObjectiveStates[static_cast<size_t>(d)] = true;
    stats->mCurrentObjectives = c.slots;
    // In the fourth row no reward-1 objective is left for slot 0. Reward 2 is one too high and
    // reward 3 two too high, so reward 2 wins, and objective 1 comes before objective 4. In the
    // last row slot 2 wants 3, so reward 2 is one short and reward 1 two short.
    EXPECT_EQ(logic->FindValidObjectiveIndex(*stats, c.slot), c.expected);
  }
}

TEST_F(PlayerStatsTest, Objectives_ValidationByCompletionSlotAndUnlock) {
  stats->mObjectiveStates[6] = true;
  struct Case {
    int32_t index;
    // True skips the test for sitting in a slot. The range, completion and unlock tests still
    // apply, as the rows for 99, 6 and 2 show.
    bool ignoreAssigned;
    bool valid;
  };
  const Case cases[] = {
      {-1, true, false},  {99, true, false},  // no such objective
      {1, false, false},  {1, true, true},    // in a slot
      {6, true, false},                       // complete
      {2, true, false},                       // speed boosts, not yet unlocked
      {4, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logic->ValidateObjective(*stats, c.index, c.ignoreAssigned), c.valid) << "objective " << c.index;
  logic->ForceLevelUp(stats.get());
  EXPECT_TRUE(logic->ValidateObjective(*stats, 2, true)) << "the speed boost came with level 2";
}

TEST_F(PlayerStatsTest, Objectives_NoneWhenAllAreDoneOrAtTheTopLevel) {
  std::fill(stats->mObjectiveStates.begin(), stats->mObjectiveStates.end(), true);
  // With nothing valid left the answer is -1; a completed objective is not handed out again.
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(logic->AssignObjectiveForSlot(s, *stats), -1);
  std::fill(stats->mObjectiveStates.begin(), stats->mObjectiveStates.end(), false);
  stats->Level = 24;
  // With the slots empty and the objectives open, the level is the one reason left to refuse: at
  // 24 there is no next level to earn experience for.
  stats->mCurrentObjectives = {-1, -1, -1};
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(logic->FindValidObjectiveIndex(*stats, s), -1);
}

TEST_F(PlayerStatsTest, Objectives_CounterProgressSurvivesRunsAndCompletesOnce) {
  // Slot 1: three regions over any number of runs.
  Update(T::RegionsCleared, 2);
  logic->ResetRound(stats.get());
  EXPECT_EQ(stats->mCurrentObjectiveTotals[1], 2) << "a counter keeps its count across runs";
  Update(T::RegionsCleared, 1);
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 1));
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 2);
  // If counting went on after completion, the total would become 3 + 5 = 8 and the reward of 2
  // could be paid a second time.
  Update(T::RegionsCleared, 5);
  EXPECT_EQ(stats->mCurrentObjectiveTotals[1], 3) << "nothing more once complete";
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 2);

  int32_t progress = 0;
  bool done = false;
  // The two numbers after the objective are its index and its slot; progress and done are outputs.
  ASSERT_TRUE(logic->GetObjectiveProgress(*stats, *logic->GetObjective(1), 1, 1, progress, done));
  EXPECT_TRUE(done);
  // A completed objective reports -1 in place of its count, so a caller has to look at done before
  // showing the progress.
  EXPECT_EQ(progress, -1);
  ASSERT_TRUE(logic->GetObjectiveProgress(*stats, *logic->GetObjective(3), 3, 2, progress, done));
  EXPECT_FALSE(done);
  EXPECT_EQ(progress, 0);
  LogCapture cap;
  // Slot 7 does not exist. The call logs and returns false, and its outputs are not to be used
  // then.
  EXPECT_FALSE(logic->GetObjectiveProgress(*stats, *logic->GetObjective(1), 2, 7, progress, done));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Objective totals borked"));

  // Objective 1 is complete, and objective 4 is the other one with slot 1's reward of 2. It is
  // taken although slot 0 already has a coin objective.
  EXPECT_EQ(logic->AssignObjectiveForSlot(1, *stats), 4);
  EXPECT_EQ(stats->mCurrentObjectiveTotals[1], 0) << "a new objective starts from 0";
}

TEST_F(PlayerStatsTest, Objectives_EndRoundCompletesWhatReachedItsTargetAndPaysOnce) {
  // A counter loaded with its count already at the target, never tested by an update.
  stats->mCurrentObjectiveTotals[1] = 3;
  // A statistic update normally tests the target, so a count that arrived there by loading needs
  // this pass. It marks the objective complete and adds the reward to the pending experience,
  // which is why it belongs before the payout. The completed state stops a second pass from adding
  // it again.
  logic->EndRoundFixObjectives(*stats);
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 1));
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 2);
  logic->EndRoundFixObjectives(*stats);
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 2) << "a second pass adds nothing";
}

TEST_F(PlayerStatsTest, Objectives_TextsAndTheDebugFinish) {
  StringManager::LoadStringsFromText(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><resources>"
      "<string name=\"Score_round\">Score {0} points in one run</string>"
      "<string name=\"RegionsCleared_total\">Clear {0} regions</string></resources>",
      SystemLanguage::English);
  // The string key is the kind's name with _round for a per-run objective or _total for a counter.
  // The target takes the place of {0} after digit grouping, so 1000 reads 1,000.
  EXPECT_EQ(PlayerStats::GetObjectiveDescription(*logic->GetObjective(3)), "Score 1,000 points in one run");
  EXPECT_EQ(PlayerStats::GetObjectiveTypeDescr(*logic->GetObjective(1)), "Clear 3 regions");
  {
    LogCapture cap;
    // A key without a string gives an empty text and an error that names the key.
    EXPECT_EQ(PlayerStats::GetObjectiveTypeDescr(*logic->GetObjective(0)), "");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "CoinsCollected_round"));
  }
  EXPECT_EQ(PlayerStats::GetObjectiveComparisonDesc(0), "0");
  EXPECT_EQ(PlayerStats::GetObjectiveComparisonDesc(999), "999");
  EXPECT_EQ(PlayerStats::GetObjectiveComparisonDesc(1234567), "1,234,567");
  // The sign does not take part in the grouping: the five digits split into 45 and 000.
  EXPECT_EQ(PlayerStats::GetObjectiveComparisonDesc(-45000), "-45,000");

  LogCapture cap;
  // The argument is a slot, not an objective index: slot 2 holds objective 3.
  logic->ForceObjectiveFinish(stats.get(), 2);
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 3));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Forcing objective complete: 2"));
  logic->ForceObjectiveFinish(stats.get(), -1);
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 0)) << "-1: the first open slot";
  logic->ForceObjectiveFinish(stats.get(), -1);
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 1));
  const int32_t pending = stats->mCurrentRoundPendingXP;
  // All three slots are complete now, with 3 + 1 + 2 = 6 points pending, and a further call must
  // not pay any of them again.
  logic->ForceObjectiveFinish(stats.get(), -1);
  EXPECT_EQ(stats->mCurrentRoundPendingXP, pending) << "no open slot: nothing";
  EXPECT_EQ(pending, 6);
}

// --- Levels and experience -----------------------------------------------------------------------------------

TEST_F(PlayerStatsTest, Levels_CommitAtAThresholdTwoLevelsAtOnceAndTheLastLevel) {
  // Exactly at the threshold: the second point of two.
  stats->mCurrentRoundPendingXP = 2;
  // A commit moves points from the pending amount to mXpTowardsNextLevel and tests them against
  // the need of the next level. Once that is met, the need is subtracted at once and
  // mPendingLevelup is set, so the experience is already 0 while Level is still 1. DoLevelup has
  // to follow to raise the level and lower the flag.
  EXPECT_FALSE(logic->CommitXPAndCheckLevelUp(*stats, 1));
  EXPECT_TRUE(logic->CommitXPAndCheckLevelUp(*stats, 1));
  EXPECT_TRUE(stats->mPendingLevelup);
  EXPECT_EQ(stats->Level, 1) << "the level rises only with DoLevelup";
  EXPECT_EQ(stats->mXpTowardsNextLevel, 0);
  {
    LogCapture pushed;
    logic->DoLevelup(*stats);
    EXPECT_TRUE(pushed.Contains("achievement_sparrow progress: 20.0")) << "the new level, 2 of 10";
  }
  EXPECT_EQ(stats->Level, 2);
  EXPECT_FALSE(stats->mPendingLevelup);

  // Two levels in one payout: 5 points against 2 and 2 leave 1.
  stats->mCurrentRoundPendingXP = 5;
  // Payout returns the number of levels gained and carries out the level-ups itself.
  EXPECT_EQ(Payout(), 2);
  EXPECT_EQ(stats->Level, 4);
  EXPECT_EQ(stats->mXpTowardsNextLevel, 1);

  // The last level: from 23 with 3 needed, a payout of 5 reaches 24 and the rest stays pending.
  stats->Level = 23;
  // The point left by the payout above would otherwise count toward level 24.
  stats->mXpTowardsNextLevel = 0;
  ASSERT_EQ(logic->XPRequiredForLevel(24), 7);
  // Level 24 takes 7 of the 9 points. The other 2 stay pending, because a commit at the last level
  // moves nothing.
  stats->mCurrentRoundPendingXP = 9;
  EXPECT_EQ(Payout(), 1);
  EXPECT_EQ(stats->Level, 24);
  EXPECT_TRUE(PlayerStats::IsMaxLevel(*stats));
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 2);
  const int32_t xp = stats->mXpTowardsNextLevel;
  EXPECT_FALSE(logic->CommitXPAndCheckLevelUp(*stats, 2));
  EXPECT_EQ(stats->mXpTowardsNextLevel, xp) << "at 24 nothing is added";
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 2) << "nor taken from the pending amount";
  // Callers must expect null at the last level, since no further level follows it.
  EXPECT_EQ(logic->GetObjectiveInfoForCurrentLevel(*stats), nullptr);
  logic->DoLevelup(*stats);
  EXPECT_EQ(stats->Level, 24) << "never beyond the last level";
}

TEST_F(PlayerStatsTest, Levels_CheckTakesOneLevelAndASecondCheckTestsTheSameLevelAgain) {
  stats->Level = 6;
  ASSERT_EQ(logic->XPRequiredForLevel(7), 3);
  stats->mXpTowardsNextLevel = 5;
  // 5 - 3 = 2, and the level-up is due, but Level stays 6 until DoLevelup runs. The next check
  // therefore compares 2 with 3 again, not with the need of level 8.
  EXPECT_TRUE(logic->CheckLevelup(*stats));
  EXPECT_EQ(stats->mXpTowardsNextLevel, 2);
  EXPECT_TRUE(stats->mPendingLevelup);
  EXPECT_FALSE(logic->CheckLevelup(*stats)) << "tested against the same level's 3 again";
  EXPECT_EQ(stats->mXpTowardsNextLevel, 2);
}

TEST_F(PlayerStatsTest, Levels_ALevelUpAlreadyDueIsCarriedOutBeforeTheNextPoint) {
  // An objective completed while enough experience was gathered found the level-up due (CheckLevelup
  // from the statistic update); the payout's next point must carry that one out, not take a second
  // level's worth of experience for it.
  stats->mXpTowardsNextLevel = 3;
  // Ten coins complete objective 0, and that checks the 3 gathered points: 3 - 2 = 1, with the
  // flag set.
  Update(T::CoinsCollected, 10);
  ASSERT_TRUE(stats->mPendingLevelup);
  ASSERT_EQ(stats->mXpTowardsNextLevel, 1);
  // The commit answers true for the level-up already due. The new point is added, 1 + 1 = 2, but
  // the need is not subtracted again; that would leave 0 and charge four points for one level.
  EXPECT_TRUE(logic->CommitXPAndCheckLevelUp(*stats, 1));
  logic->DoLevelup(*stats);
  EXPECT_EQ(stats->Level, 2);
  EXPECT_EQ(stats->mXpTowardsNextLevel, 2) << "the point stays toward level 3";
}

TEST_F(PlayerStatsTest, Levels_UnlocksComeWithTheirLevelAndAreDerivedFromIt) {
  Payout();
  stats->mCurrentRoundPendingXP = 4;
  EXPECT_EQ(Payout(), 2);
  EXPECT_TRUE(logic->IsItemUnlocked(*stats, ItemID::Pickup_SpeedBoost));
  EXPECT_TRUE(logic->IsItemUnlocked(*stats, ItemID::Ability_Magnet));
  EXPECT_FALSE(logic->IsItemUnlocked(*stats, ItemID::Pickup_Jump));
  // What two real level-ups granted. Loading derives the items from the level instead, so both
  // ways must agree or a restart would change what the player owns.
  const std::vector<bool> byLevelUp = stats->mUnlockedItems;
  logic->AutoUnlockItemsFromLevel(*stats);
  EXPECT_EQ(stats->mUnlockedItems, byLevelUp) << "derived again from the level, the same";

  // Level 4's row also lists Undefined: it grants nothing.
  stats->mCurrentRoundPendingXP = 2;
  Payout();
  EXPECT_EQ(stats->Level, 4);
  EXPECT_FALSE(stats->mUnlockedItems[0]);
  EXPECT_FALSE(logic->IsItemUnlocked(*stats, ItemID::Undefined));

  // The answer is the level whose row lists the item, or -1 when no row does.
  EXPECT_EQ(logic->GetLevelToUnlockItem(ItemID::Pickup_SpeedBoost), 2);
  EXPECT_EQ(logic->GetLevelToUnlockItem(ItemID::Feature_BadgeArea2), 10);
  EXPECT_EQ(logic->GetLevelToUnlockItem(ItemID::Decal_2), -1);
  EXPECT_EQ(logic->GetLevelDef(*stats, 2)->triReward, 300) << "the row of level 4";

  LogCapture cap;
  EXPECT_EQ(logic->XPRequiredForLevel(1), 1);
  // Past the end of the table the need falls back to 1, not 0, and the lookup is logged.
  EXPECT_EQ(logic->XPRequiredForLevel(25), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "XPRequiredForLevel called with level 25, but that data doesn't exist"));
}

TEST_F(PlayerStatsTest, Levels_ForcedLevelUpDerivesUnlocksAndLeavesExperience) {
  stats->mXpTowardsNextLevel = 1;
  // Four steps lead from level 1 to 5. A forced step bypasses the experience, so the point already
  // gathered is neither spent nor cleared.
  for (int i = 0; i < 4; ++i) logic->ForceLevelUp(stats.get());
  EXPECT_EQ(stats->Level, 5);
  EXPECT_EQ(stats->mXpTowardsNextLevel, 1);
  EXPECT_TRUE(logic->IsItemUnlocked(*stats, ItemID::Pickup_Jump));
  EXPECT_TRUE(logic->IsItemUnlocked(*stats, ItemID::Item_AbilitySlot2));
  EXPECT_FALSE(logic->IsItemUnlocked(*stats, ItemID::Feature_BadgeArea1));
  stats->Level = 24;
  logic->ForceLevelUp(stats.get());
  EXPECT_EQ(stats->Level, 24);
}

TEST_F(PlayerStatsTest, Levels_ForceToLevelClampsAndStopsWhenNoObjectiveIsLeft) {
  // Seven objectives worth 13 points cannot reach level 24: the shortcut stops instead of looping.
  LogCapture cap;
  // Objectives are completed and paid until the target level is reached or none is left. Objective
  // 2 starts out locked but opens with level 2, so all seven get used.
  logic->ForceToLevelWithObjectives(*stats, 99);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "level 99 is outside 1 to 24; going to 24"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "no objective is left to complete"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Complete! Level: " + std::to_string(stats->Level)));
  EXPECT_GT(stats->Level, 4);
  EXPECT_LT(stats->Level, 24);
  EXPECT_EQ(std::count(stats->mObjectiveStates.begin(), stats->mObjectiveStates.end(), true), 7);
  EXPECT_EQ(SaveGame::GetInt("Stats.Level", 0), stats->Level) << "written into the save keys";

  const int32_t reached = stats->Level;
  // A target below the current level leaves nothing to climb, so the call changes no level.
  logic->ForceToLevelWithObjectives(*stats, -3);
  EXPECT_EQ(stats->Level, reached) << "never lowers the level";
}

// --- Abilities -----------------------------------------------------------------------------------------------

TEST_F(PlayerStatsTest, Abilities_SlotsFollowTheirUnlocks) {
  struct Case {
    std::vector<ItemID> unlocked;
    int32_t slots;
  };
  // The count follows the highest slot unlocked, not the number of items: the second slot's item
  // gives 2 by itself, and the magnet beside it adds nothing.
  const Case cases[] = {
      {{}, 0},
      {{ItemID::Ability_Magnet}, 1},
      {{ItemID::Item_AbilitySlot2}, 2},  // without the magnet
      {{ItemID::Ability_Magnet, ItemID::Item_AbilitySlot2}, 2},
      {{ItemID::Item_AbilitySlot3}, 0},  // no item entry in these tables: never unlocked
  };
  for (const Case& c : cases) {
    // The flags are written directly, without a level, so that a row can hold combinations the
    // levels do not grant.
    stats->mUnlockedItems.assign(kItemIDCount, false);
    for (ItemID id : c.unlocked) stats->mUnlockedItems[static_cast<size_t>(id)] = true;
    EXPECT_EQ(logic->UnlockedAbilities(*stats), c.slots) << c.unlocked.size() << " items";
  }
}

TEST_F(PlayerStatsTest, Abilities_AssignmentUpgradesAndEffects) {
  for (int i = 0; i < 2; ++i) logic->ForceLevelUp(stats.get());  // level 3: the magnet, one slot
  EXPECT_TRUE(logic->AutoAssignAbility(*stats, 0));
  // The call above put ability 0 in slot 0. One slot is usable at level 3, so ability 2 replaces
  // it instead of going into slot 1.
  EXPECT_TRUE(logic->AutoAssignAbility(*stats, 2)) << "the one usable slot takes the new one";
  EXPECT_EQ(stats->mAssignedAbilities, (std::array<int32_t, 3>{2, -1, -1}));
  // Being active takes both a slot and the unlock. PlayerHasAttachments looks at the slots alone,
  // so it answers true for the same record.
  EXPECT_FALSE(logic->IsAbilityActive(*stats, ItemID::Ability_Battery)) << "assigned but not unlocked";
  EXPECT_TRUE(PlayerStats::PlayerHasAttachments(*stats));
  PlayerStats::SetAbilityActive(*stats, 2, 0, false);
  EXPECT_FALSE(PlayerStats::PlayerHasAttachments(*stats));
  PlayerStats::SetAbilityActive(*stats, 0, 0, true);
  EXPECT_TRUE(logic->IsAbilityActive(*stats, ItemID::Ability_Magnet));

  // The level-up that unlocks the second magnet puts it in the first one's slot.
  stats->mXpTowardsNextLevel = 0;
  stats->mCurrentRoundPendingXP = 2;
  // Level 4 brings no upgrade for the slotted magnet, so ability 0 stays. The next payout reaches
  // level 5, which unlocks ability 1.
  ASSERT_EQ(Payout(), 1);
  EXPECT_EQ(stats->Level, 4);
  EXPECT_EQ(stats->mAssignedAbilities[0], 0);
  stats->mCurrentRoundPendingXP = 2;
  ASSERT_EQ(Payout(), 1);
  EXPECT_EQ(stats->Level, 5);
  EXPECT_EQ(stats->mAssignedAbilities[0], 1) << "replaced by its upgrade";
  EXPECT_TRUE(logic->IsAbilityActive(*stats, ItemID::Ability_Magnet2));
  EXPECT_FALSE(logic->IsAbilityActive(*stats, ItemID::Ability_Magnet));
  // -1 means there is no replacement to offer: the second magnet is the end of its chain.
  EXPECT_EQ(logic->GetReplacementAbilityIdx(logic->mAbilityDefs[1], *stats), -1);

  // Two slots now: the second goes into the empty one, a third replaces the last usable slot.
  logic->AutoAssignAbility(*stats, 2);
  EXPECT_EQ(stats->mAssignedAbilities, (std::array<int32_t, 3>{1, 2, -1}));
  // Slots 0 and 1 are taken and slot 2 is not usable yet, so ability 0 pushes ability 2 out of
  // slot 1, while slot 0 keeps the upgrade.
  logic->AutoAssignAbility(*stats, 0);
  EXPECT_EQ(stats->mAssignedAbilities, (std::array<int32_t, 3>{1, 0, -1}));
  logic->CheckUpgradeAbilities(*stats);
  EXPECT_EQ(stats->mAssignedAbilities, (std::array<int32_t, 3>{1, 1, -1}));
}

}  // namespace
