// [Core][GameState][Stats] What the run lifecycle counts into the progress record through the statistics
// logic, and the level-up cheat during a run.
#include <gtest/gtest.h>

#include "GameFixture.h"

using engine::LogCapture;
using engine::LogLevel;
using T = PlayerStatType;

namespace {

// Plays runs on a full game controller and reads back what they leave in the progress record, both
// as the run's own values and as lifetime values. SetUp hands small tables to the statistics logic
// first, so objectives exist before a run counts towards them. Each test then calls Enter ahead of
// StartRound, because the kind of world decides what is counted, and lets frames pass, dies and
// restarts or uses the cheat.
class GameStateStats : public core_test::GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    PlayerStatsTables t;
    t.mLevelDefs.resize(PlayerStatsTables::kLevelRows);
    t.mItemDefs = {{ItemID::Level_tri_reward, ""}};
    // The run objective lands in slot 0, whose total the first test reads, and the coin objective
    // in slot 1.
    t.mAllObjectives = {{T::RoundsPlayed, true, 3, 1}, {T::CoinsCollected, false, 10, 2}};
    LogCapture quiet;
    ASSERT_EQ(game->mStatsLogic->SetTables(std::move(t)), 0);
    ReadyForRuns();
    logic = game->mStatsLogic.Get();
    stats = game->mStats.get();
  }
  // Both signs of a counting world, the built-in folder and the leaderboards, are switched
  // together, so the mixed cases are not covered here.
  void Enter(bool builtInWithLeaderboards) {
    auto w = std::make_shared<WorldInfo>();
    w->localFile.folder = builtInWithLeaderboards ? std::string(WorldInfo::BUILTIN_WORLD_DIR) : (mTmp / "Mine");
    w->hasLeaderboards = builtInWithLeaderboards;
    game->currentMasterWorldInfo = w;
  }
  // The last argument of GetStat picks the record: false for this run, true for the lifetime.
  int64_t Run(T t) const { return PlayerStats::GetStat(*stats, t, false); }
  int64_t Life(T t) const { return PlayerStats::GetStat(*stats, t, true); }

  PlayerStats* logic = nullptr;
  PlayerCurrentStats* stats = nullptr;
};

TEST_F(GameStateStats, ARunCountsItsStartAndItsSecondsInALeaderboardWorld) {
  Enter(true);
  LogCapture quiet;
  game->StartRound(false);
  EXPECT_EQ(Run(T::RoundsPlayed), 1);
  EXPECT_EQ(Run(T::MultiplierReached), 1) << "the starting multiplier";
  EXPECT_EQ(stats->mCurrentObjectiveTotals[0], 1) << "the counter objective on runs moved";
  // The extra half second keeps the expected 2 clear of frame rounding.
  const float until = engine::Time::time() + 2.5f;
  while (engine::Time::time() < until) Frames(1);
  EXPECT_EQ(Run(T::SecondsPlayed), 2);

  // The restart is ignored outside the game-over state, so the death must come first.
  game->NotifyPlayerDied();
  game->NotifyPlayerRestart();
  EXPECT_EQ(Run(T::RoundsPlayed), 1) << "a fresh run starts its own values";
  EXPECT_EQ(Life(T::RoundsPlayed), 2);
  EXPECT_EQ(Run(T::SecondsPlayed), 0);
}

TEST_F(GameStateStats, AQuickRestartInAUserWorldCountsNothing) {
  Enter(false);
  LogCapture quiet;
  // The first start still counts: the game is on the launch screen until the run has been set up.
  game->StartRound(false);
  EXPECT_EQ(Life(T::RoundsPlayed), 1);
  // Long enough for one second to be counted if this world counted any.
  const float until = engine::Time::time() + 1.5f;
  while (engine::Time::time() < until) Frames(1);
  EXPECT_EQ(Life(T::SecondsPlayed), 0) << "playing a user world counts nothing";
  game->NotifyPlayerDied();
  game->NotifyPlayerRestart();
  EXPECT_EQ(Life(T::RoundsPlayed), 1) << "set up in the game-over state: dropped";
  EXPECT_EQ(Life(T::MultiplierReached), 1);
}

TEST_F(GameStateStats, TheLevelUpCheatFinishesTheFirstOpenObjectiveDuringARun) {
  Enter(true);
  LogCapture quiet;
  game->StartRound(false);
  // Slot 1 is filled as well, so the cheat has a choice and must take slot 0.
  ASSERT_EQ(stats->mCurrentObjectives[1], 1);
  game->LevelUpCheat();
  EXPECT_TRUE(logic->ObjectiveIsComplete(*stats, 0)) << "the first open slot, through the normal path";
  EXPECT_EQ(stats->mCurrentRoundPendingXP, 1);
  // The experience is still pending, so the level has not moved.
  EXPECT_EQ(stats->Level, 1);
}

}  // namespace
