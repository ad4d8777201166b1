/*
 * Drives the game-over screen, from the submitted score and its rank to the buttons that leave the
 * run. NotifyRoundFinished stores the run's result and starts the score upload; OnScreenEnabled
 * then starts DoEndGameSequence, once per game over. That routine counts up the score and tris,
 * settles and saves the objectives, shows hints where they are due and finally wires up the
 * play-again controls. The routines wait across frames while the game may change, so they fetch
 * the game, craft and stats again after a wait instead of keeping old pointers.
 */
#include "ui/VantorScreen_GameOver.h"

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/StringManager.h"
#include "core/VRControls.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIEventListener.h"
#include "progression/Platform.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "ui/VantorScreen_Leaderboards.h"
#include "ui/VelkoraHUD.h"

using engine::Log;
using engine::SceneObject;
using G = VantorScreen_GameOver;

ENGINE_REGISTER_COMPONENT(VantorScreen_GameOver)

namespace {
// The initializer runs before main for its side effect; the bool only gives it somewhere to live.
// The strings are what delegates below, such as "onClick_Main", name their handlers by, so a
// string and its uses must change together, including the mixed upper and lower case.
const bool sMessages = [] {
  engine::Messages::Inherit<G, VantorScreen_Base>();
  engine::Messages::Register<G>("OnClickGameOver_PlayerScreen", &G::OnClickGameOver_PlayerScreen);
  engine::Messages::Register<G>("OnPlayerPanelDismissed", &G::OnPlayerPanelDismissed);
  engine::Messages::Register<G>("onClickGameOver_PlayAgain", &G::onClickGameOver_PlayAgain);
  engine::Messages::Register<G>("onClick_Main", &G::onClick_Main);
  engine::Messages::Register<G>("onClickGameOver_GotoLeaderboards", &G::onClickGameOver_GotoLeaderboards);
  engine::Messages::Register<G>("OnClickStore", &G::OnClickStore);
  engine::Messages::Register<G>("onClickGameOver_ControlsToggle", &G::onClickGameOver_ControlsToggle);
  return true;
}();

std::string Grouped(int64_t v) { return VantorScreen_GameHud::GroupSeparated(v); }

// An unassigned or destroyed object is skipped, so callers need no null check of their own.
void SetActive(const engine::Ref<SceneObject>& o, bool active) {
  if (SceneObject* s = o.Get()) s->SetActive(active);
}

// Makes the handler the control's only click handler.
void SetClickHandler(SceneObject* o, engine::UIDelegate handler) {
  if (!o) return;
  // A control with a UIButton gets its handler there; any other object goes through an event
  // listener. Both paths replace what was set before, so wiring the same control at each game over
  // does not make one click fire twice.
  if (auto* button = o->GetComponent<engine::UIButton>()) {
    engine::UIDelegates::Set(button->onClick, std::move(handler));
    return;
  }
  engine::UIEventListener::Get(o)->onClick = [handler](SceneObject* s) { handler.Execute(s); };
}

}  // namespace

void G::Reflect(engine::FieldVisitor& v) {
  // The base class's fields are visited first. The names are the keys the fields are known by, so
  // renaming one separates it from data stored under the old name. Run-time state such as
  // gotNewHighScore is left out.
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "objectivesPanel", objectivesPanel);
  engine::Visit(v, "scoreLabel", scoreLabel);
  engine::Visit(v, "configureShipBtn", configureShipBtn);
  engine::Visit(v, "playAgainBtn", playAgainBtn);
  engine::Visit(v, "retryBtn", retryBtn);
  engine::Visit(v, "leaderboardBtn", leaderboardBtn);
  engine::Visit(v, "rankLabel", rankLabel);
  engine::Visit(v, "countdownLabel", countdownLabel);
  engine::Visit(v, "endGameRunStatsLabel", endGameRunStatsLabel);
  engine::Visit(v, "endGameEpitaph", endGameEpitaph);
  engine::Visit(v, "totalTris", totalTris);
  engine::Visit(v, "highscoreBanner", highscoreBanner);
  engine::Visit(v, "controlsToggleButton", controlsToggleButton);
  engine::Visit(v, "controlsToggleLabel", controlsToggleLabel);
}

// ---------------------------------------------------------------------------------------------------------
// Run end and score submission

void G::NotifyRoundFinished(const std::string& deathMessage, bool newHighScore) {
  // UpdateRoundStatsScreen reads this flag for the banner, so this call has to come before the end
  // sequence starts; otherwise the banner would reflect the previous run.
  gotNewHighScore = newHighScore;
  if (engine::UILabel* l = endGameEpitaph.Get()) l->SetText(deathMessage);
  GameState* game = Game();
  if (!Platform::IsInitialized() || !game || !game->ShouldSubmitHighscore()) {
    // With nothing to submit, the label is cleared at once so that no rank from an earlier run
    // stays visible.
    SetRankLabelText("", true);
    return;
  }
  SetRankLabelText("Submitting Score...", true);
  const int64_t score = game->mPlayer ? game->mPlayer->Score() : 0;
  // The upload can finish after this screen is gone, so the callbacks hold a reference and test it
  // instead of capturing a bare this.
  engine::Ref<G> self(this);
  // Owned by the game, so that the submission outlives this screen being hidden.
  game->StartRoutine(Platform::SubmitScore(
      game->currentMasterWorldInfo, score,
      [self] {
        if (G* s = self.Get()) s->OnScoreUpload();
      },
      [self](int32_t rank) {
        if (G* s = self.Get()) s->OnRankCalculated(rank);
      },
      [self](std::string reason) {
        if (G* s = self.Get()) s->OnScoreUploadFailed(reason);
      }));
}

void G::OnScoreUpload() { SetRankLabelText("Submitted Score. Calculating Rank...", false); }

void G::OnRankCalculated(int32_t rank) {
  // Zero or a negative rank means that none was found. A rank of 1204 reads "Daily Rank: 1,204".
  SetRankLabelText(rank <= 0 ? "Couldn't Calculate Rank..." : "Daily Rank: " + Grouped(rank), false);
}

void G::OnScoreUploadFailed(const std::string& reason) { SetRankLabelText("Failed to submit score:\n" + reason, false); }

void G::CalulateRankFailed(const std::string& message) { SetRankLabelText(message, false); }

void G::SetRankLabelText(const std::string& text, bool instant) {
  // On a hidden screen the text is written directly, so the result is already there when the
  // screen is shown again.
  if (instant || !gameObject().activeInHierarchy()) {
    if (engine::UILabel* l = rankLabel.Get()) l->SetText(text);
    return;
  }
  StartRoutine(SetRankLabelDelayed(text));
}

// The text is taken by value because the routine outlives the call: a reference to the caller's
// temporary string would dangle after the wait.
engine::Routine G::SetRankLabelDelayed(std::string text) {
  if (engine::UILabel* l = rankLabel.Get()) l->gameObject().SendMessage("OnClick", false);
  co_await engine::WaitForSeconds{0.25f};
  if (engine::UILabel* l = rankLabel.Get()) l->SetText(text);
}

// ---------------------------------------------------------------------------------------------------------
// Screen

SceneObject* G::GetDefaultSelectedButton() {
  // Until ActivatePlayAgainBtn has run there is no default selection, so the sequence does not
  // start with a button in focus.
  if (!showPlayAgain) return nullptr;
  // The scene's second play-again button is hidden at every game over; the one shown is offered instead.
  if (SceneObject* b = playAgainBtn.Get(); b && b->activeInHierarchy()) return b;
  return mShownPlayAgainBtn.Get();
}

void G::OnScreenEnabled() {
  VantorScreen_Base::OnScreenEnabled();
  GameState* game = Game();
  VantorManager* screens = VantorManager::InstanceOrNull();
  // Without a game the screen manager's state is used, which lets the sequence run in a scene that
  // holds the UI alone.
  const CurrentGameState state = game ? game->CurrentState() : screens ? screens->mCurrentState : GS_Unititialized;
  if (state != GS_GameOver) return;
  SetActive(controlsToggleButton, false);
  // AddClickListener adds to the button, unlike SetClickHandler, so it must run only once per
  // screen instance.
  if (!initialized) {
    if (SceneObject* b = leaderboardBtn.Get())
      AddClickListener(*b, engine::UIDelegate(this, "onClickGameOver_GotoLeaderboards",
                                              [this](SceneObject* s) { onClickGameOver_GotoLeaderboards(s); }));
    initialized = true;
  }
  SetActive(retryBtn, true);
  SetActive(playAgainBtn, false);
  UpdateLeaderboardBTN();
  // Coming back from another screen within the same game over refreshes the buttons above but does
  // not replay the sequence or settle the objectives twice.
  if (lastGameState == GS_GameOver) return;
  lastGameState = GS_GameOver;
  StartRoutine("DoEndGameSequence", DoEndGameSequence());
}

void G::OnScreenDisabled() {
  // Remembers the state at hiding time. Hidden while still in game over, the next enable skips the
  // sequence; hidden after a restart, the stored state differs and the next game over plays it.
  if (GameState* game = Game()) lastGameState = game->CurrentState();
  StopRoutine("DoStatsLabelUpdates");
  showPlayAgain = false;
}

void G::NotifyBecameTopmost() {
  AutoSelectObject();
  // The balance may have changed while another screen was on top, so the store label is read
  // afresh.
  if (GameState* game = Game()) SetStoreTris(game->GetTriCount());
}

void G::Update() {
  engine::UILabel* l = countdownLabel.Get();
  if (!l) return;
  // Built in kept buffers: the label changes once a second, the frames between allocate nothing.
  if (VantorScreen_Leaderboards::GetCountdownText(mCountdown))
    mCountdownShown.assign("World Reset: ").append(mCountdown);
  else
    mCountdownShown.clear();
  // When there is no countdown the kept string is empty, so the label is blanked once and then
  // left alone.
  if (l->text() != mCountdownShown) l->SetText(mCountdownShown);
}

// ---------------------------------------------------------------------------------------------------------
// The sequence

engine::Routine G::DoEndGameSequence() {
  SetActive(configureShipBtn, false);
  VantorManager::ActivateCodeEvent("DeathScreen_Left_Activate");
  UpdateRoundStatsScreen(Game());
  if (!endGameRunStatsLabel) Log::Error("Couldn't find end game stats label!");
  co_await engine::WaitForSeconds{1.0f};

  GameState* game = Game();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  VantorManager::ActivateCodeEvent("DeathScreen_Right_Activate");
  ++nDeathTipIndex;
  // Saved at once, so the tip index carries on from here in the next session.
  SaveGame::SetInt("death_tip_index", nDeathTipIndex);
  if (VelkoraHUD::Instance()) co_await DoObjectivesHint();

  VantorScreen_ObjectivesPanel* panel = objectivesPanel.Get();
  game = Game();
  craft = game ? game->mPlayer.Get() : nullptr;
  PlayerCurrentStats* stats = game ? game->mStats.get() : nullptr;
  PlayerStats* logic = game ? game->mStatsLogic.Get() : nullptr;
  if (!craft || !stats || !logic) {
    // A scene with the UI alone.
    SetActive(configureShipBtn, true);
    SetRankLabelText("Current Rank: #9", false);
    ActivatePlayAgainBtn();
    co_return;
  }
  // Read before the objectives are settled, since completing them can raise the level and the
  // comparison further down needs the old value.
  const int32_t startLevel = stats->Level;
  logic->EndRoundFixObjectives(*stats);
  if (panel) co_await panel->DoCompleteObjectives();

  game = Game();
  stats = game ? game->mStats.get() : nullptr;
  logic = game ? game->mStatsLogic.Get() : nullptr;
  if (!stats || !logic) co_return;
  panel = objectivesPanel.Get();
  if (panel) panel->DoSwapObjectives();
  // Taken after DoCompleteObjectives has finished, so it includes levels gained from this run.
  const int32_t newLevel = stats->Level;
  logic->SaveToDisk(*stats, true);
  if (panel) panel->UpdateConfigureShipBtnVis();
  // True only when this run crosses from level 4 or lower to 5 or higher: 4 to 6 shows the hint, 5
  // to 6 does not.
  if (newLevel >= 5 && startLevel <= 4) co_await DoAssignAbilitiesHint();
  game = Game();
  panel = objectivesPanel.Get();
  if (panel) panel->UpdateSelectedAbilities(game ? game->mPlayer.Get() : nullptr);
  // Comes after the save and the hints, so focus moves to play-again only once progress is stored
  // and no highlight is being waited for.
  ActivatePlayAgainBtn();
}

void G::UpdateRoundStatsScreen(GameState* game) {
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  const int64_t score = craft ? craft->Score() : 12121212;
  VantorManager::UpdateLabel("ScoreLabel", Grouped(score));
  // The count-up begins with no delay and lasts two seconds; it then starts the tri count-up
  // itself, so the two never run side by side from here.
  StartRoutine("DoScoreCountUp", DoScoreCountUp(0, 2.0f, score));
  if (!craft) return;
  if (gotNewHighScore) VantorManager::ActivateCodeEvent("DoHighscoreAnim");
  if (engine::UILabel* l = highscoreBanner.Get()) l->SetText(gotNewHighScore ? "NEW HIGHSCORE" : "");
}

// Clamps t to the range 0 to 1, which the count-ups rely on: their last frame usually overshoots
// the duration.
double G::lerpDouble(double from, double to, double t) {
  if (t < 0) return from;
  if (t > 1) return to;
  return from + (to - from) * t;
}

int64_t G::CountUpValue(int64_t start, int64_t value, double t) {
  // Counted as the screens always have: the target through single precision, so a large score heads for
  // its nearest float.
  const double target = static_cast<double>(static_cast<float>(value));
  // The cast drops the fraction. From 100 to 250 at t = 0.25 the result is 137.5, shown as 137.
  // Since the target may be rounded, callers write the exact number after their loop.
  return static_cast<int64_t>(lerpDouble(static_cast<double>(start), target, t));
}

std::string G::StoreText(int64_t tris) { return "STORE \n tri-emoticon " + Grouped(tris); }

void G::SetStoreTris(int64_t tris) {
  if (engine::UILabel* l = totalTris.Get()) l->SetText(StoreText(tris));
}

engine::Routine G::DoScoreCountUp(float delay, float duration, int64_t score) {
  GameState* game = Game();
  int64_t start = 0;
  if (game) {
    Player* craft = game->mPlayer.Get();
    const int32_t runTris = craft && craft->roundStats ? craft->roundStats->trisCollected : 0;
    // The balance already includes this run's tris, so they are taken off to find where the count
    // begins: a balance of 5300 with 120 collected starts at 5180.
    start = game->GetTriCount() - runTris;
  }
  SetStoreTris(start);
  co_await engine::WaitForSeconds{delay};
  if (engine::UILabel* l = scoreLabel.Get()) l->SetText("0");
  float left = duration;
  while (left > 0) {
    left -= engine::Time::deltaTime();
    // With a duration of 2 and 0.5 left, t is 0.75. A duration of zero never enters the loop, so
    // there is no division by zero.
    const double t = (duration - left) / duration;
    if (engine::UILabel* l = scoreLabel.Get()) l->SetText(Grouped(CountUpValue(0, score, t)));
    co_await engine::WaitForNextFrame{};
  }
  // Replaces the last counted value, which went through single precision, with the exact score.
  if (engine::UILabel* l = scoreLabel.Get()) l->SetText(Grouped(score));
  game = Game();
  // With no game the target equals the start, so the tri label simply stands still.
  const int64_t balance = game ? game->GetTriCount() : start;
  StartRoutine("DoTriCountUp", DoTriCountUp(0, 2.0f, start, balance));
}

engine::Routine G::DoTriCountUp(float delay, float duration, int64_t start, int64_t value) {
  co_await engine::WaitForSeconds{delay};
  float left = duration;
  while (left > 0) {
    left -= engine::Time::deltaTime();
    const double t = (duration - left) / duration;
    SetStoreTris(CountUpValue(start, value, t));
    co_await engine::WaitForNextFrame{};
  }
  // The balance is read again because it can change during the count, for example by a purchase;
  // the label ends on the current amount, not on the one passed in.
  GameState* game = Game();
  SetStoreTris(game ? game->GetTriCount() : value);
}

void G::ActivatePlayAgainBtn() {
  VantorManager::ActivateCodeEvent("DeathScreen_RestartBtn_Activate");
  engine::Ref<G> self(this);
  auto playAgain = [self](SceneObject* s) {
    if (G* g = self.Get()) g->onClickGameOver_PlayAgain(s);
  };
  SetClickHandler(retryBtn.Get(), engine::UIDelegate(this, "onClickGameOver_PlayAgain", playAgain));
  engine::World* w = engine::World::TryGet();
  // The button is looked up by its object name, so renaming it in the scene leaves it without a
  // handler and without default focus.
  if (SceneObject* shown = w ? w->Find("PlayAgainBtn") : nullptr) {
    SetClickHandler(shown, engine::UIDelegate(this, "onClickGameOver_PlayAgain", playAgain));
    showPlayAgain = true;
    mShownPlayAgainBtn = shown;
    // Focus is not taken while the player panel or a highlight is up, as that would pull the
    // selection away from what the player is using.
    if (!showingPlayerScreen && !VantorManager::isShowingHighlight) VantorManager::SetSelectedObject(shown);
  }
  if (Game()) UpdateLeaderboardBTN();
  SetClickHandler(w ? w->Find("HomeBtn") : nullptr, engine::UIDelegate(this, "onClick_Main", [self](SceneObject* s) {
                    if (G* g = self.Get()) g->onClick_Main(s);
                  }));
  SetClickHandler(controlsToggleButton.Get(),
                  engine::UIDelegate(this, "onClickGameOver_ControlsToggle", [self](SceneObject* s) {
                    if (G* g = self.Get()) g->onClickGameOver_ControlsToggle(s);
                  }));
  VantorScreen_GameHud::UpdateControlsToggleLabel(controlsToggleLabel.Get());
  // OnScreenEnabled hides this button at each game over; only VR mode brings it back, once its
  // handler and label are set.
  if (GameState::IsVRMode()) SetActive(controlsToggleButton, true);
}

void G::UpdateLeaderboardBTN() {
  GameState* game = Game();
  // A missing game or world counts as having no leaderboards, which hides the button.
  const bool has = game && game->currentMasterWorldInfo && game->currentMasterWorldInfo->hasLeaderboards;
  SetActive(leaderboardBtn, has);
}

engine::Routine G::DoObjectivesHint() {
  GameState* game = Game();
  PlayerCurrentStats* stats = game && game->mPlayer ? game->mStats.get() : nullptr;
  if (!stats) co_return;
  const int64_t rounds = PlayerStats::GetStat(*stats, PlayerStatType::RoundsPlayed, true);
  // The hint is for level 1 players with at least two rounds played, and is shown once per screen
  // instance. Level 1 with one round, or level 2 with ten, returns at once and the sequence goes
  // on without a delay.
  if (stats->Level > 1 || showedObjectivesHint || rounds < 2) co_return;
  co_await engine::WaitForSeconds{0.5f};
  VantorManager* screens = VantorManager::InstanceOrNull();
  VantorScreen_ObjectivesPanel* panel = objectivesPanel.Get();
  if (!screens) co_return;
  const std::string text = StringManager::GetString("explain_tasks").value_or("");
  screens->DoScreenHighlight(panel ? panel->objectivesCenterObj.Get() : nullptr, text, true, 0.6f);
  showedObjectivesHint = true;
  auto showing = engine::WaitWhile{[] { return VantorManager::isShowingHighlight; }};
  // Holds up DoEndGameSequence, which awaits this routine, until the highlight is closed.
  co_await showing;
}

engine::Routine G::DoAssignAbilitiesHint() {
  engine::Ref<SceneObject> button = configureShipBtn;
  // Hidden for the short wait, so that the button appears together with the highlight that points
  // at it.
  SetActive(button, false);
  co_await engine::WaitForSeconds{0.75f};
  SetActive(button, true);
  VantorManager* screens = VantorManager::InstanceOrNull();
  if (!screens) co_return;
  screens->DoScreenHighlight(button.Get(), "Select the \"Configure Ship\" button to assign the Magnet ability.", false,
                             0.5f);
  // Selection stays on this button until it is unlocked; OnClickGameOver_PlayerScreen does that
  // when the player panel opens.
  screens->LockSelectionToButton(button.Get());
  auto showing = engine::WaitWhile{[] { return VantorManager::isShowingHighlight; }};
  co_await showing;
}

// ---------------------------------------------------------------------------------------------------------
// Buttons and messages

void G::onClickGameOver_PlayAgain(SceneObject*) {
  if (GameState* game = Game()) game->NotifyPlayerRestart();
}

void G::onClick_Main(SceneObject*) {
  // Run by the game rather than by this screen, so the transition does not depend on the screen
  // staying active.
  if (GameState* game = Game()) game->StartRoutine(game->GotoLaunchScreen_Async(true, false));
}

void G::onClickGameOver_GotoLeaderboards(SceneObject*) {
  if (GameState* game = Game()) game->ActivateLeaderboard(game->currentMasterWorldInfo);
}

void G::OnClickStore(SceneObject*) {
  VantorManager* screens = VantorManager::InstanceOrNull();
  if (VantorScreen_Base* store = screens ? screens->screen_Store.Get() : nullptr)
    store->EnableScreen();
  else
    seam::NotBuilt("The store screen (VantorManager.screen_Store)");
}

void G::onClickGameOver_ControlsToggle(SceneObject*) {
  // The toggle acts only in VR mode, but the label is refreshed either way to match the current
  // setting.
  if (GameState::IsVRMode()) VRControls::ToggleControls();
  VantorScreen_GameHud::UpdateControlsToggleLabel(controlsToggleLabel.Get());
}

void G::OnClickGameOver_PlayerScreen() {
  // Set before anything else, so that ActivatePlayAgainBtn, which may still be pending in the
  // sequence, does not move focus away from the player panel.
  showingPlayerScreen = true;
  VantorManager* screens = VantorManager::InstanceOrNull();
  if (!screens) return;
  // Ends a hint that may be showing, since the sequence waits for the highlight to go away before
  // it continues.
  if (VelkoraHUD::Instance()) screens->EndScreenHighlight();
  screens->UnlockButtonSelection();
}
