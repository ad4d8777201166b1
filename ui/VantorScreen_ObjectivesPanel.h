// The objectives panel: the player's level, the experience tally toward the next level as a row of pips,
// the three objective slots with their texts and reward pips, the ship's three ability slots and the
// configure-ship button. It shows inside the end-of-run screen and over the pause panel, and never enters
// the screen stack.
//
// At the end of a run the end-of-run screen runs its payout and waits for it:
//   co_await panel->DoCompleteObjectives();   // each completed objective's pips light one by one, each
//                                             // moving one point into the tally; a full tally levels up
//                                             // and presents the new level on the level-up screen
//   panel->DoSwapObjectives();                // completed objectives slide out and new ones in
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/io/Log.h"
#include "engine/scene/Routine.h"
#include "engine/widgets/UIGrid.h"
#include "progression/PlayerStatsTables.h"
#include "ui/VantorScreen_Base.h"

class GameState;
class Player;

class VantorScreen_ObjectivesPanel : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_ObjectivesPanel)
  VantorScreen_ObjectivesPanel() = default;
  VantorScreen_ObjectivesPanel(const VantorScreen_ObjectivesPanel&) = default;

  // Set while the end-of-run payout commits experience and levels up; a reload of the progress waits.
  static inline bool doingEndGameLevelUp = false;

  // --- Scene parts -----------------------------------------------------------------------------------------
  // Opens the player screen.
  engine::Ref<engine::SceneObject> configureShipBtn;
  // Copied for every experience and reward pip: a sprite and a child "Activate" whose click lights it.
  engine::Ref<engine::SceneObject> xpPipTemplate;
  engine::Ref<engine::UITable> objectivesTable;
  // The first objective slot, "Objective_0"; the other two are copies of it.
  engine::Ref<engine::SceneObject> objective_0;
  std::shared_ptr<engine::AudioClip> finishedObjectiveSound;
  std::shared_ptr<engine::AudioClip> levelupSound;
  engine::Ref<engine::SceneObject> maxLevelMsg;
  engine::Ref<engine::UIGrid> xpTallyContainer;
  // Target of the objectives hint.
  engine::Ref<engine::SceneObject> objectivesCenterObj;

  // --- State -----------------------------------------------------------------------------------------------
  // Where the level-up screen is: unlock index, then the tri reward, then closing.
  int32_t LevelupItemIndex = 0;
  bool showingLevelupDialog = false;
  // The row of the level just reached.
  std::optional<PlayerLevelDefinition> levelupInfo;
  bool initialized = false;
  std::array<engine::Ref<engine::SceneObject>, 3> objectiveRootObjects;
  std::array<engine::Ref<engine::SceneObject>, 3> abilityIconRoots;

  // --- Screen ------------------------------------------------------------------------------------------------
  engine::SceneObject* GetDefaultSelectedButton() override { return nullptr; }
  void OnScreenEnabled() override;
  void OnScreenDisabled() override { doingEndGameLevelUp = false; }

  // --- Refresh -------------------------------------------------------------------------------------------------
  // Shows the progress record afresh (after it was reloaded).
  void ForceUpdatePanel();
  // How often the panel was refreshed after a reload.
  int forceUpdateCount = 0;
  // The level label and the experience tally.
  void UpdateObjectivesPanel(GameState* game);
  void UpdateObjectiveVisuals();
  void UpdateObjectiveVisual(int32_t slot, const std::string& defaultString, bool visible);
  void UpdateSelectedAbilities(Player* p);
  void UpdateConfigureShipBtnVis();
  // Gives completed slots (every slot at the maximum level) new objectives and slides them out.
  void DoSwapObjectives();
  // The end of a slot's slide-out tween (bound in the scene): the slot shows its new objective and slides
  // in once no level-up screen is open.
  void ObjectiveLerpOutComplete();
  // The configure-ship button: tells the end-of-run screen and opens the player screen.
  void onClickGameOver_PlayerScreen(engine::SceneObject* clicked);
  void OnPlayerPanelDismissed();

  // --- Payout and level-up ---------------------------------------------------------------------------------------
  engine::Routine DoCompleteObjectives();
  engine::Routine DoObjectiveCompleteAnim(int32_t objSlotIndex, int32_t XPReward);
  engine::Routine DoLevelupSequence();
  void LevelUpToNextItem();
  // The level-up screen's next button.
  void LevelUpNextButton();

  void Reflect(engine::FieldVisitor& v) override;

private:
  // A copy of the pip template under `parent`, lit or not, named `name`.
  engine::SceneObject* CreatePip(engine::SceneObject* parent, bool lit, const std::string& name);
  void PlaySound(const std::shared_ptr<engine::AudioClip>& clip);
  void ShowLevelupItem(const std::string& texture, const std::string& header, const std::string& desc);
  engine::Routine RefreshNextFrame();
  engine::Routine SlideInWhenLevelupClosed(int32_t slot);
};
