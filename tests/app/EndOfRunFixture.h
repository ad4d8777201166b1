// The end of a run in the game's own scenes, for the app tests: the program into a run of "Basic" entered with
// Play, the run ended as a world's game-over event ends it, and the end-of-run screen, the objectives panel
// and the level-up screen as a player sees them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "GameStartFixture.h"
#include "core/Player.h"
#include "progression/PlayerStats.h"
#include "ui/VantorScreen_GameOver.h"
#include "ui/VantorScreen_Levelup.h"
#include "ui/VantorScreen_ObjectivesPanel.h"

namespace app_test {

class EndOfRun : public GameStart {
protected:
  // The program up to the first seconds of a run of "Basic" entered with Play.
  void IntoBasic(std::unique_ptr<engine::RenderSystem> render = nullptr) {
    Start(std::move(render));
    RunToLaunchScreen();
    game = PlayFromTheLaunchScreen();
    ASSERT_EQ(game->mCurrentState, GS_Playing);
    Bind();
    Seconds(0.5f);
  }
  void Bind() {
    game = GameState::Instance();
    over = screens->screen_GameOver.Get();
    panel = screens->screen_Objectives.Get();
    levelup = screens->screen_Levelup.Get();
    ASSERT_NE(over, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(levelup, nullptr);
    ASSERT_EQ(over->objectivesPanel.Get(), panel);
  }
  PlayerCurrentStats& Stats() { return *game->mStats; }
  PlayerStats& Logic() { return *game->mStatsLogic; }
  Player* Craft() { return game->mPlayer.Get(); }

  // The run ends as a world's game-over event ends it, with this score and these tris: the end-of-run
  // screen hears of it first, the tris join the balance, the game-over state begins; the screen is still
  // hidden.
  void EndRunHidden(int64_t score, int32_t tris = 0) {
    ASSERT_NE(Craft(), nullptr);
    Craft()->roundStats->score = score;
    Craft()->roundStats->trisCollected = tris;
    Craft()->ForceGameOver("You crashed into a building");
    ASSERT_EQ(game->mCurrentState, GS_GameOver);
    EXPECT_FALSE(over->gameObject().activeInHierarchy());
  }
  // Then the game-over camera sequence shows the screen.
  void WaitShown() {
    for (int i = 0; i < 300 && !over->gameObject().activeInHierarchy(); ++i) mWorld->Step();
    ASSERT_TRUE(over->gameObject().activeInHierarchy());
    shownAt = engine::Time::time();
  }
  void EndRun(int64_t score, int32_t tris = 0) {
    EndRunHidden(score, tris);
    WaitShown();
  }
  void Seconds(float s) {
    const int frames = static_cast<int>(std::lround(s * 60));
    for (int i = 0; i < frames; ++i) mWorld->Step();
  }
  // Steps until the condition holds (at most `limit` seconds); the seconds since the screen was shown.
  float Until(const std::function<bool()>& condition, float limit = 30) {
    for (int i = 0; i < static_cast<int>(limit * 60) && !condition(); ++i) mWorld->Step();
    EXPECT_TRUE(condition()) << "not within " << limit << " s";
    return engine::Time::time() - shownAt;
  }
  bool PlayAgainOffered() { return over->showPlayAgain; }
  std::string ScoreText() { return over->scoreLabel->text(); }
  std::string StoreText() { return over->totalTris->text(); }
  static int64_t Number(const std::string& text) {
    std::string digits;
    for (char c : text)
      if (c >= '0' && c <= '9') digits.push_back(c);
    return digits.empty() ? -1 : std::stoll(digits);
  }
  engine::SceneObject* Slot(int i) { return panel->objectiveRootObjects[static_cast<size_t>(i)].Get(); }
  int LitRewardPips(int slot) {
    engine::SceneObject* root = Slot(slot);
    engine::Transform* grid = root ? root->transform().Find("Animroot/Button/rewardgrid") : nullptr;
    int lit = 0;
    if (grid)
      for (engine::Transform* pip : grid->children())
        if (engine::Transform* v = pip->Find("ActiveVisual"); v && v->gameObject().activeSelf()) ++lit;
    return lit;
  }
  int TallyPips(bool litOnly) {
    int n = 0;
    for (engine::Transform* pip : panel->xpTallyContainer->transform().children()) {
      engine::Transform* v = pip->Find("ActiveVisual");
      if (!litOnly || (v && v->gameObject().activeSelf())) ++n;
    }
    return n;
  }
  bool LevelupOpen() { return levelup->gameObject().activeInHierarchy(); }
  std::string LevelupText(const char* part) {
    engine::SceneObject* o = mWorld->Find(part);
    return o ? o->GetComponent<engine::UILabel>()->text() : "<none>";
  }
  engine::SceneObject* PlayAgainButton() { return over->retryBtn.Get(); }
  engine::SceneObject* HomeButton() { return mWorld->Find("HomeBtn"); }

  GameState* game = nullptr;
  VantorScreen_GameOver* over = nullptr;
  VantorScreen_ObjectivesPanel* panel = nullptr;
  VantorScreen_Levelup* levelup = nullptr;
  float shownAt = 0;
};

}  // namespace app_test
