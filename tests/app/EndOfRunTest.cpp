// [App][EndOfRun] The end of a run in the game's own scenes: the end-of-run screen with its count-ups, the
// rank and the daily countdown, the objectives panel's payout pip by pip with level-ups on the level-up
// screen, the two end-of-run hints, the save, play again and the way back to the launch screen (by keyboard
// only, pad only and mouse only in EndOfRunInputTest.cpp). On a display (Xvfb in CI) the screen is also drawn
// and saved in the test's working folder as end-of-run-count-up.png (mid count-up) and end-of-run-level-up.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EndOfRunFixture.h"
#include "core/Player.h"
#include "engine/physics/Collider.h"
#include "engine/widgets/UIButton.h"
#include "progression/PlayerStats.h"
#include "tests/engine/render/HiddenWindow.h"
#include "ui/HintManager.h"
#include "ui/VantorScreen_Leaderboards.h"
#include "ui/VantorScreen_GameOver.h"
#include "ui/VantorScreen_Levelup.h"
#include "ui/VantorScreen_ObjectivesPanel.h"

using engine::KeyCode;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

namespace {

using app_test::EndOfRun;

// ---------------------------------------------------------------------------------------------------------
// Count-ups

TEST_F(EndOfRun, CountUps_ScoreThenTrisTwoSecondsEach) {
  struct Case {
    int64_t score;
    int32_t tris;
    // What the count-up heads for: the score through single precision.
    int64_t ceiling;
  };
  const Case cases[] = {{1000000, 25, 1000000}, {123456789, 0, 123456792}};
  LogCapture quiet;
  IntoBasic();
  // The objectives hint of a second run is another test's.
  over->showedObjectivesHint = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    const int64_t before = game->GetTriCount();
    EndRun(c.score, c.tris);
    mWorld->Step();
    EXPECT_EQ(Number(StoreText()), before) << "the store button starts from the balance before the run";
    // Half way through the score's two seconds.
    Seconds(1.0f);
    const int64_t half = Number(ScoreText());
    EXPECT_GT(half, c.score * 4 / 10);
    EXPECT_LT(half, c.score * 6 / 10);
    int64_t highest = 0;
    for (int i = 0; i < 58; ++i) {
      mWorld->Step();
      highest = std::max(highest, Number(ScoreText()));
    }
    EXPECT_LE(highest, c.ceiling);
    Seconds(0.1f);
    EXPECT_EQ(ScoreText(), VantorScreen_GameHud::GroupSeparated(c.score)) << "the final text is exact";
    // Then the tris, from the balance before the run to the balance now.
    if (c.tris > 0) {
      Seconds(1.0f);
      const int64_t mid = Number(StoreText());
      EXPECT_GT(mid, before);
      EXPECT_LT(mid, before + c.tris);
    }
    Seconds(1.2f);
    EXPECT_EQ(StoreText(), "STORE \n tri-emoticon " + VantorScreen_GameHud::GroupSeparated(game->GetTriCount()));
    Until([&] { return PlayAgainOffered(); });
    over->onClickGameOver_PlayAgain(nullptr);
    Seconds(0.5f);
    ASSERT_EQ(game->mCurrentState, GS_Playing);
  }
}

TEST_F(EndOfRun, CountUpValues_HeadForTheTargetInSinglePrecision) {
  struct Case {
    int64_t start, value;
    double t;
    int64_t shown;
  };
  const Case cases[] = {
      {0, 1000000, -0.5, 0},           {0, 1000000, 0.5, 500000},         {0, 1000000, 1.5, 1000000},
      {0, 123456789, 1.01, 123456792}, {100, 200, 0.25, 125},             {100, 200, 2, 200},
      {0, 16777217, 1, 16777216},      {500, 500, 0.3, 500},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VantorScreen_GameOver::CountUpValue(c.start, c.value, c.t), c.shown)
        << c.start << " to " << c.value << " at " << c.t;
  EXPECT_EQ(VantorScreen_GameOver::StoreText(12345), "STORE \n tri-emoticon 12,345");
}

// ---------------------------------------------------------------------------------------------------------
// Rank and countdown

TEST_F(EndOfRun, Rank_SubmittedOnlyWhereTheWorldHasLeaderboards) {
  LogCapture quiet;
  IntoBasic();
  ASSERT_TRUE(game->currentMasterWorldInfo->hasLeaderboards);
  over->showedObjectivesHint = true;
  EndRunHidden(4200);
  EXPECT_EQ(over->rankLabel->text(), "Submitting Score...") << "set at once, while the screen is hidden";
  WaitShown();
  Until([&] { return over->rankLabel->text().rfind("Daily Rank: ", 0) == 0; }, 10);
  EXPECT_EQ(over->rankLabel->text(), "Daily Rank: 1");
  EXPECT_EQ(over->highscoreBanner->text(), "NEW HIGHSCORE");
  EXPECT_TRUE(over->leaderboardBtn->activeSelf());
  // The countdown to the daily reset, once the server day is known (asked for without waiting at start-up):
  // two digits each.
  if (game->GetWorldTimeLeftMS() == -1) {
    EXPECT_EQ(over->countdownLabel->text(), "") << "nothing before it is";
  }
  Until([&] { return game->GetWorldTimeLeftMS() != -1; }, 20);
  mWorld->Step();
  const std::string countdown = over->countdownLabel->text();
  ASSERT_EQ(countdown.size(), std::string("World Reset: 00:00:00").size()) << countdown;
  EXPECT_EQ(countdown.substr(0, 13), "World Reset: ");
  EXPECT_EQ(countdown[15], ':');
  EXPECT_EQ(countdown[18], ':');
  Until([&] { return PlayAgainOffered(); });

  // The same world with its leaderboards switched off: nothing is submitted.
  over->onClickGameOver_PlayAgain(nullptr);
  Seconds(0.5f);
  game->currentMasterWorldInfo->hasLeaderboards = false;
  EndRun(10);
  EXPECT_EQ(over->rankLabel->text(), "");
  Seconds(3);
  EXPECT_EQ(over->rankLabel->text(), "");
  EXPECT_FALSE(over->leaderboardBtn->activeSelf());
  EXPECT_FALSE(Slot(0)->activeSelf()) << "a world without leaderboards shows no objectives";
}

TEST_F(EndOfRun, Countdown_TwoDigitsEachHoursWrap) {
  const std::pair<int64_t, const char*> cases[] = {
      {3723000, "01:02:03"}, {0, "00:00:00"}, {-5000, "00:00:00"}, {86399999, "23:59:59"}, {90000000, "01:00:00"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(VantorScreen_Leaderboards::FormatCountdown(ms), text) << ms;
  std::string text = "x";
  EXPECT_FALSE(VantorScreen_Leaderboards::GetCountdownText(text)) << "no game";
  EXPECT_EQ(text, "");
}

// ---------------------------------------------------------------------------------------------------------
// Payout and level-up

// The sequence, second by second after the screen shows, for a fresh player (level 1; level 2 takes 2
// points) whose first and second objectives (1 and 2 points) are complete:
//   1.0  the objectives panel slides in
//   2.0  slot 0's pip lights, one point into the tally
//   2.5  slot 1's first pip lights; its point fills the tally
//   4.5  (0.5 for the pip, 1.5 more) the level-up screen opens with level 2's unlock
//        next: the tri reward (the balance grows now); next: the screen closes
//   +1   slot 1's second pip lights
//   then new objectives, the save and play again
TEST_F(EndOfRun, Payout_PipByPipWithALevelUp) {
  LogCapture quiet;
  IntoBasic();
  ASSERT_EQ(Stats().Level, 1);
  const PlayerObjective* o0 = Logic().GetObjective(Stats().mCurrentObjectives[0]);
  const PlayerObjective* o1 = Logic().GetObjective(Stats().mCurrentObjectives[1]);
  ASSERT_TRUE(o0 && o1);
  ASSERT_EQ(o0->mXPReward, 1);
  ASSERT_EQ(o1->mXPReward, 2);
  ASSERT_EQ(Logic().XPRequiredForLevel(2), 2);
  Logic().ForceObjectiveFinish(game->mStats.get(), 0);
  Logic().ForceObjectiveFinish(game->mStats.get(), 1);
  EndRun(5000);

  const float right = Until([&] { return panel->gameObject().activeInHierarchy(); });
  EXPECT_NEAR(right, 1.0f, 0.05f);
  Seconds(0.1f);
  EXPECT_EQ(LevelupText("NextLevelLabel"), "Level: 1/24");
  EXPECT_EQ(TallyPips(false), 2);
  EXPECT_EQ(TallyPips(true), 0);
  EXPECT_NE(Slot(0)->transform().Find("Animroot/Button/Label")->gameObject().GetComponent<engine::UILabel>()->text().find(
                " (COMPLETE)"),
            std::string::npos);
  EXPECT_TRUE(VantorScreen_ObjectivesPanel::doingEndGameLevelUp);

  EXPECT_NEAR(Until([&] { return LitRewardPips(0) == 1; }), 2.0f, 0.05f);
  EXPECT_EQ(TallyPips(true), 1) << "the tally pip lights with the reward pip";
  EXPECT_NEAR(Until([&] { return LitRewardPips(1) == 1; }), 2.5f, 0.05f);
  EXPECT_FALSE(LevelupOpen());
  EXPECT_NEAR(Until([&] { return LevelupOpen(); }), 4.5f, 0.05f);
  EXPECT_EQ(Stats().Level, 2);
  EXPECT_EQ(LevelupText("LevelUpHeader"), "UNLOCKED LEVEL 2");
  EXPECT_EQ(LevelupText("ItemInfoHeader"), "Speed Boosts");
  EXPECT_EQ(VantorManager::TopMostScreen(), levelup);

  // The screen waits for the player.
  Seconds(3);
  EXPECT_TRUE(LevelupOpen());
  EXPECT_EQ(LitRewardPips(1), 1);
  const int32_t before = game->GetTriCount();
  panel->LevelUpNextButton();
  EXPECT_EQ(LevelupText("ItemInfoHeader"), "Tri Reward");
  EXPECT_EQ(LevelupText("ItemInfoDesc").substr(0, 15), "tri-emoticon100");
  EXPECT_EQ(game->GetTriCount(), before + 100) << "paid as it shows";
  panel->LevelUpNextButton();
  EXPECT_FALSE(panel->showingLevelupDialog);
  const float closed = engine::Time::time() - shownAt;
  Until([&] { return !LevelupOpen(); }, 2);
  EXPECT_EQ(LevelupText("NextLevelLabel"), "Level: 2/24");
  EXPECT_NEAR(Until([&] { return LitRewardPips(1) == 2; }) - closed, 1.0f, 0.05f);
  Seconds(0.55f);
  EXPECT_EQ(Stats().mXpTowardsNextLevel, 1);
  EXPECT_EQ(Stats().mCurrentRoundPendingXP, 0);

  Until([&] { return PlayAgainOffered(); });
  EXPECT_FALSE(VantorScreen_ObjectivesPanel::doingEndGameLevelUp);
  EXPECT_EQ(game->GetTriCount(), before + 100) << "the tri reward is paid once";
  // The completed objectives were replaced and the progress saved.
  EXPECT_FALSE(Logic().ObjectiveIsComplete(Stats(), Stats().mCurrentObjectives[0]));
  EXPECT_FALSE(Logic().ObjectiveIsComplete(Stats(), Stats().mCurrentObjectives[1]));
  EXPECT_EQ(SaveGame::GetInt(PlayerStats::STATNAME_LEVEL, 0), 2);
  // The new objectives have slid out and back in with their own texts.
  Seconds(1);
  for (int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    engine::Transform* anim = Slot(slot)->transform().Find("Animroot");
    EXPECT_FLOAT_EQ(anim->localPosition().x, 0);
    const std::string text = anim->Find("Button/Label")->gameObject().GetComponent<engine::UILabel>()->text();
    EXPECT_EQ(text.find("COMPLETE"), std::string::npos) << text;
    const PlayerObjective* now = Logic().GetObjective(Stats().mCurrentObjectives[static_cast<size_t>(slot)]);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(text.rfind(PlayerStats::GetObjectiveTypeDescr(*now), 0), 0u) << text;
  }
}

TEST_F(EndOfRun, Payout_NoObjectiveDoneOffersPlayAgainAfterASecond) {
  LogCapture quiet;
  IntoBasic();
  EndRun(100);
  EXPECT_NEAR(Until([&] { return PlayAgainOffered(); }), 1.0f, 0.05f);
  EXPECT_EQ(Stats().Level, 1);
  EXPECT_EQ(over->configureShipBtn.Get(), panel->configureShipBtn.Get());
  EXPECT_TRUE(over->configureShipBtn->activeSelf()) << "shown after the save";
}

// A slot whose reward grid does not match its reward logs it, and the player keeps the experience.
TEST_F(EndOfRun, Payout_MismatchedPipsStillPayTheExperience) {
  LogCapture cap;
  IntoBasic();
  Logic().ForceObjectiveFinish(game->mStats.get(), 1);
  ASSERT_EQ(Stats().mCurrentRoundPendingXP, 2);
  EndRun(100);
  Until([&] { return panel->gameObject().activeInHierarchy(); });
  Seconds(0.2f);
  engine::Transform* grid = Slot(1)->transform().Find("Animroot/Button/rewardgrid");
  ASSERT_EQ(grid->childCount(), 2);
  engine::DestroyImmediate(&grid->GetChild(1)->gameObject());
  Until([&] { return LevelupOpen(); });
  EXPECT_TRUE(cap.Contains("Mismatched number of pips for objective!"));
  for (int i = 0; i < 3 && LevelupOpen(); ++i) panel->LevelUpNextButton();
  Until([&] { return PlayAgainOffered(); });
  EXPECT_EQ(Stats().Level, 2);
  EXPECT_EQ(Stats().mCurrentRoundPendingXP, 0) << "nothing is left pending";
  EXPECT_EQ(SaveGame::GetInt(PlayerStats::STATNAME_LEVEL, 0), 2);
}

// ---------------------------------------------------------------------------------------------------------
// Hints

TEST_F(EndOfRun, Hints_InRunTextsAndWhenTheyShow) {
  LogCapture quiet;
  IntoBasic();
  engine::UILabel* message = screens->gameHUD->messageLabel.Get();
  ASSERT_NE(message, nullptr);
  struct Case {
    const char* name;
    const char* shown;  // null: nothing
  };
  const Case cases[] = {{"Steer", "Touch To Steer\n(edge of screen = turn faster)"},
                        {"Jump", "Jump! "},
                        {"AvoidClouds", "Avoid The Shadows!"},
                        {"Barrel", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    message->SetText("-");
    Player::SetPlayerMessage(Craft(), "", -1, 0, false);
    mWorld->Step();
    message->SetText("-");
    Craft()->TryHint(c.name);
    mWorld->Step();
    EXPECT_EQ(message->text(), c.shown ? c.shown : "-");
  }
  // A message of higher priority keeps the hint out.
  Player::SetPlayerMessage(Craft(), "REGION 2", 3, 5, false);
  mWorld->Step();
  HintManager::TryHint(HintType::AvoidClouds);
  mWorld->Step();
  EXPECT_EQ(message->text(), "REGION 2");
  EXPECT_FALSE(HintManager::FromName("Barrel"));
  EXPECT_FALSE(HintManager::HintText(static_cast<HintType>(7)));
}

// The objectives highlight: once per program, for a level-1 player with at least two runs.
TEST_F(EndOfRun, Hints_ObjectivesHighlightConditions) {
  LogCapture quiet;
  IntoBasic();
  struct Case {
    const char* what;
    int32_t level;
    bool shown;
  };
  // The first run of a fresh player: one run played.
  const Case cases[] = {{"first run", 1, false}, {"second run", 1, true}, {"third run, same program", 1, false},
                        {"level 2", 2, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    if (i > 0) {
      over->onClickGameOver_PlayAgain(nullptr);
      Seconds(0.5f);
    }
    if (std::string(c.what) == "level 2") {
      over->showedObjectivesHint = false;
      Stats().Level = 2;
    }
    EndRun(100);
    const float at = Until([&] { return VantorManager::isShowingHighlight || PlayAgainOffered(); });
    EXPECT_EQ(VantorManager::isShowingHighlight, c.shown);
    // Half a second after the objectives panel has come in.
    if (c.shown) {
      EXPECT_NEAR(at, 1.5f, 0.05f);
    }
    if (c.shown) {
      EXPECT_EQ(screens->hintHighlight_Text->text(), StringManager::GetString("explain_tasks").value());
      EXPECT_FALSE(PlayAgainOffered()) << "the sequence waits for the highlight";
      Seconds(2);
      EXPECT_FALSE(PlayAgainOffered());
      screens->OnClickHintOK(nullptr);
    }
    Until([&] { return PlayAgainOffered(); });
  }
}

// Reaching level 5 leads the player to the configure-ship button, every other button inert until it is
// pressed; a later level-up does not.
TEST_F(EndOfRun, Hints_AbilitiesHighlightOnReachingLevelFive) {
  LogCapture quiet;
  IntoBasic();
  for (int32_t from : {4, 5}) {
    SCOPED_TRACE(from);
    Stats().Level = from;
    Logic().AutoUnlockItemsFromLevel(Stats());
    Stats().mXpTowardsNextLevel = Logic().XPRequiredForLevel(from + 1) - 1;
    over->showedObjectivesHint = true;
    Logic().ForceObjectiveFinish(game->mStats.get(), -1);
    ASSERT_GT(Stats().mCurrentRoundPendingXP, 0);
    EndRun(100);
    Until([&] { return LevelupOpen(); });
    while (LevelupOpen()) {
      panel->LevelUpNextButton();
      Seconds(0.5f);
    }
    EXPECT_EQ(Stats().Level, from + 1);
    if (from == 4) {
      Until([&] { return VantorManager::isShowingHighlight; }, 8);
      ASSERT_TRUE(VantorManager::isShowingHighlight);
      EXPECT_EQ(screens->hintHighlight_Text->text(),
                "Select the \"Configure Ship\" button to assign the Magnet ability.");
      EXPECT_FALSE(screens->hintHighlight_Ok->activeSelf());
      EXPECT_FALSE(PlayAgainOffered());
      EXPECT_FALSE(PlayAgainButton()->GetComponent<engine::Collider>()->enabled()) << "other buttons are inert";
      EXPECT_TRUE(over->configureShipBtn->GetComponent<engine::Collider>()->enabled());
      Click(over->configureShipBtn.Get());
      EXPECT_FALSE(VantorManager::isShowingHighlight);
      EXPECT_TRUE(over->showingPlayerScreen);
      EXPECT_TRUE(PlayAgainButton()->GetComponent<engine::Collider>()->enabled()) << "the lock is lifted";
      over->OnPlayerPanelDismissed();
    }
    bool highlighted = false;
    Until([&] {
      highlighted = highlighted || VantorManager::isShowingHighlight;
      return PlayAgainOffered();
    });
    EXPECT_FALSE(highlighted);
    EXPECT_TRUE(panel->abilityIconRoots[0]->activeSelf()) << "the magnet's slot is unlocked from level 5";
    over->onClickGameOver_PlayAgain(nullptr);
    Seconds(0.5f);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Kept over a restart of the program

TEST_F(EndOfRun, Progress_KeptOverARestart) {
  LogCapture quiet;
  IntoBasic();
  Logic().ForceObjectiveFinish(game->mStats.get(), 1);
  EndRun(7777, 40);
  Until([&] { return LevelupOpen(); });
  while (LevelupOpen()) {
    panel->LevelUpNextButton();
    Seconds(0.5f);
  }
  Until([&] { return PlayAgainOffered(); });
  const int32_t tris = game->GetTriCount();
  const int32_t xp = Stats().mXpTowardsNextLevel;
  ASSERT_EQ(Stats().Level, 2);
  std::string allTimeKey, dailyKey;
  ASSERT_TRUE(GameState::GetSaveKeysForLevel(game->currentMasterWorldInfo, allTimeKey, dailyKey));
  Quit();

  Start();
  RunToLaunchScreen();
  game = GameState::Instance();
  EXPECT_EQ(game->mStats->Level, 2);
  EXPECT_EQ(game->mStats->mXpTowardsNextLevel, xp);
  EXPECT_EQ(game->GetTriCount(), tris);
  EXPECT_EQ(SaveGame::GetLong(allTimeKey, 0), 7777) << "the new best";
}

// ---------------------------------------------------------------------------------------------------------
// The main road, by keyboard: start-up, the launch screen, Play, a run of "Basic" flown by the craft until
// it ends, the end-of-run screen counting up, an objective paid out with a level-up, play again into a run
// steered into the field, its end, the way back to the launch screen; then the program started again keeps
// the new best, the tris and the experience.

TEST_F(EndOfRun, MainRoad_PlayToTheEndLevelUpPlayAgainHomeAndRestart) {
  LogCapture cap;
  Start();
  RunToLaunchScreen();
  Key(KeyCode::DownArrow);
  Key(KeyCode::Return);
  ASSERT_FALSE(launch->privacyScreen->activeInHierarchy()) << "the terms accepted by keyboard";
  ASSERT_EQ(VantorManager::SelectedObject(), &launch->modeListContainerGrid->transform().GetChild(0)->gameObject());
  Key(KeyCode::Return);
  game = GameState::Instance();
  int n = 0;
  while (game->mCurrentState != GS_Playing && n++ < 300) mWorld->Step();
  ASSERT_EQ(game->mCurrentState, GS_Playing);
  ASSERT_EQ(game->currentMasterWorldInfo->localFile.name, "Basic");
  Bind();
  const int32_t trisBefore = game->GetTriCount();

  // Hands off, straight on: the run ends by itself.
  n = 0;
  while (game->mCurrentState == GS_Playing && n++ < 60 * 600) mWorld->Step();
  ASSERT_EQ(game->mCurrentState, GS_GameOver);
  const int64_t score = Craft()->Score();
  const int32_t tris = Craft()->LastRoundCoinsCollected();
  EXPECT_GT(score, 0);
  EXPECT_GT(tris, 0) << "the run collected tris";
  EXPECT_EQ(game->GetTriCount(), trisBefore + tris) << "the run's tris joined the balance";
  std::string allTimeKey, dailyKey;
  ASSERT_TRUE(GameState::GetSaveKeysForLevel(game->currentMasterWorldInfo, allTimeKey, dailyKey));
  EXPECT_EQ(over->highscoreBanner->text(), "") << "not yet shown";
  WaitShown();
  EXPECT_EQ(over->highscoreBanner->text(), "NEW HIGHSCORE");
  Seconds(1.0f);
  const int64_t mid = Number(ScoreText());
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, score) << "counting up";

  // What the run completed is paid out; every level-up it brings is stepped through with Return.
  int levelups = 0;
  for (;;) {
    Until([&] { return LevelupOpen() || PlayAgainOffered(); });
    if (!LevelupOpen()) break;
    ++levelups;
    EXPECT_EQ(LevelupText("LevelUpHeader"), "UNLOCKED LEVEL " + std::to_string(1 + levelups));
    Seconds(0.5f);
    for (int press = 0; press < 6 && panel->showingLevelupDialog; ++press) {
      ASSERT_EQ(VantorManager::SelectedObject(), levelup->nextBtn.Get());
      Key(KeyCode::Return);
    }
    ASSERT_FALSE(panel->showingLevelupDialog);
  }
  EXPECT_GE(levelups, 1);
  Until([&] { return PlayAgainOffered(); });
  EXPECT_EQ(Stats().Level, 1 + levelups);
  EXPECT_EQ(ScoreText(), VantorScreen_GameHud::GroupSeparated(score));
  Seconds(0.3f);
  ASSERT_EQ(VantorManager::SelectedObject(), PlayAgainButton());
  Key(KeyCode::Return);
  ASSERT_EQ(game->mCurrentState, GS_Playing) << "play again";

  // Into the field this time; then home.
  Craft()->OverrideSteering(1);
  n = 0;
  while (game->mCurrentState == GS_Playing && n++ < 60 * 600) mWorld->Step();
  ASSERT_EQ(game->mCurrentState, GS_GameOver);
  const int64_t best = std::max(score, Craft()->Score());
  WaitShown();
  Until([&] { return PlayAgainOffered(); });
  Seconds(0.3f);
  Key(KeyCode::DownArrow);
  ASSERT_EQ(VantorManager::SelectedObject(), HomeButton());
  Key(KeyCode::Return);
  Seconds(0.5f);
  EXPECT_EQ(game->mCurrentState, GS_LaunchScreen);
  EXPECT_TRUE(launch->gameObject().activeInHierarchy());
  for (const engine::LogLine& l : cap.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

  const int32_t balance = game->GetTriCount();
  const int32_t xp = Stats().mXpTowardsNextLevel;
  const int32_t level = Stats().Level;
  Quit();

  Start();
  RunToLaunchScreen();
  game = GameState::Instance();
  EXPECT_EQ(game->mStats->Level, level);
  EXPECT_EQ(game->mStats->mXpTowardsNextLevel, xp);
  EXPECT_EQ(game->GetTriCount(), balance);
  EXPECT_EQ(SaveGame::GetLong(allTimeKey, 0), best) << "the best is kept";
}

// ---------------------------------------------------------------------------------------------------------
// Drawn

TEST_F(EndOfRun, DrawnUnderADisplay) {
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  engine::RenderSystem* render = rs.get();
  LogCapture quiet;
  IntoBasic(std::move(rs));
  auto save = [&](const char* file) {
    std::shared_ptr<engine::Texture2D> shot = render->CaptureFrame();
    ASSERT_TRUE(shot);
    std::vector<uint8_t> png = shot->EncodeToPNG();
    EXPECT_TRUE(engine::WriteFileAtomic(file, std::string(png.begin(), png.end())));
  };
  Logic().ForceObjectiveFinish(game->mStats.get(), 0);
  Logic().ForceObjectiveFinish(game->mStats.get(), 1);
  Seconds(2);
  EndRun(1234567, 12);
  Seconds(1.6f);
  const int64_t mid = Number(ScoreText());
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1234567) << "mid count-up";
  save("end-of-run-count-up.png");
  Until([&] { return LevelupOpen(); });
  Seconds(0.6f);
  save("end-of-run-level-up.png");
}

}  // namespace
