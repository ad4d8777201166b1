// The end-of-run screen. When a run ends the craft hands it the epitaph and whether the run set a new best
// (NotifyRoundFinished), and the screen starts submitting the score; shown in the game-over state it plays
// the end of the run once:
//   left panel: the score counts up over 2 s, then the tri balance over 2 s more;
//   right panel: the objectives panel, the objectives hint, the payout of completed objectives pip by pip
//   with level-ups, new objectives, the save of the progress, the abilities hint on reaching level 5;
//   then the play-again button is bound and selected.
// It also shows the time left until the daily world resets and the tri balance on the store button.
#pragma once

#include <cstdint>
#include <string>

#include "core/CurrentGameState.h"
#include "engine/scene/Routine.h"
#include "engine/widgets/UILabel.h"
#include "ui/VantorScreen_Base.h"
#include "ui/VantorScreen_ObjectivesPanel.h"

class VantorScreen_GameOver : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_GameOver)
  VantorScreen_GameOver() = default;
  VantorScreen_GameOver(const VantorScreen_GameOver&) = default;

  // --- Scene parts -----------------------------------------------------------------------------------------
  engine::Ref<VantorScreen_ObjectivesPanel> objectivesPanel;
  engine::Ref<engine::UILabel> scoreLabel;
  // Opens the player screen; the objectives panel's configure-ship button.
  engine::Ref<engine::SceneObject> configureShipBtn;
  // playAgainBtn is hidden at every game over; retryBtn, the scene object "PlayAgainBtn", is the one shown.
  engine::Ref<engine::SceneObject> playAgainBtn, retryBtn;
  engine::Ref<engine::SceneObject> leaderboardBtn;
  engine::Ref<engine::UILabel> rankLabel;
  engine::Ref<engine::UILabel> countdownLabel;
  engine::Ref<engine::UILabel> endGameRunStatsLabel;
  engine::Ref<engine::UILabel> endGameEpitaph;
  // The tri balance on the store button.
  engine::Ref<engine::UILabel> totalTris;
  engine::Ref<engine::UILabel> highscoreBanner;
  engine::Ref<engine::SceneObject> controlsToggleButton;
  engine::Ref<engine::UILabel> controlsToggleLabel;

  // --- State -----------------------------------------------------------------------------------------------
  int32_t nDeathTipIndex = 0;
  bool initialized = false;
  bool gotNewHighScore = false;
  bool showingPlayerScreen = false;
  CurrentGameState lastGameState = GS_Unititialized;
  // The objectives hint has been shown in this run of the program.
  bool showedObjectivesHint = false;
  bool showPlayAgain = false;

  // --- Run end and score submission --------------------------------------------------------------------------
  void NotifyRoundFinished(const std::string& deathMessage, bool newHighScore);
  void SetRankLabelText(const std::string& text, bool instant);
  void OnScoreUpload();
  void OnRankCalculated(int32_t rank);
  void OnScoreUploadFailed(const std::string& reason);
  void CalulateRankFailed(const std::string& message);

  // --- Screen ------------------------------------------------------------------------------------------------
  engine::SceneObject* GetDefaultSelectedButton() override;
  void ResetDefaultSelection() override { showingPlayerScreen = false; }
  void OnScreenEnabled() override;
  void OnScreenDisabled() override;
  void NotifyBecameTopmost() override;

  // --- The sequence ------------------------------------------------------------------------------------------
  engine::Routine DoEndGameSequence();
  void UpdateRoundStatsScreen(GameState* game);
  engine::Routine DoScoreCountUp(float delay, float duration, int64_t score);
  engine::Routine DoTriCountUp(float delay, float duration, int64_t start, int64_t value);
  static double lerpDouble(double from, double to, double t);
  // The value a count-up shows at t: the target through single precision, scaled by t, truncated.
  static int64_t CountUpValue(int64_t start, int64_t value, double t);
  // "STORE \n tri-emoticon 1,234".
  static std::string StoreText(int64_t tris);
  void ActivatePlayAgainBtn();
  void UpdateLeaderboardBTN();
  engine::Routine DoObjectivesHint();
  engine::Routine DoAssignAbilitiesHint();

  // --- Buttons and messages ----------------------------------------------------------------------------------
  void onClickGameOver_PlayAgain(engine::SceneObject* clicked);
  void onClick_Main(engine::SceneObject* clicked);
  void onClickGameOver_GotoLeaderboards(engine::SceneObject* clicked);
  void OnClickStore(engine::SceneObject* clicked);
  void onClickGameOver_ControlsToggle(engine::SceneObject* clicked);
  void OnClickGameOver_PlayerScreen();
  void OnPlayerPanelDismissed() { showingPlayerScreen = false; }

  void Update() override;
  void Reflect(engine::FieldVisitor& v) override;

private:
  void SetStoreTris(int64_t tris);
  engine::Routine SetRankLabelDelayed(std::string text);
  // The shown "PlayAgainBtn" the sequence bound last: the default selection once play-again is offered.
  engine::Ref<engine::SceneObject> mShownPlayAgainBtn;
  std::string mCountdown, mCountdownShown;
};
