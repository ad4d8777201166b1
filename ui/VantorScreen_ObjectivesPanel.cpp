/*
 * Shows the player's level, experience tally, three objectives and ability slots, and plays the
 * payout after a run. DoCompleteObjectives goes through the finished objectives,
 * DoObjectiveCompleteAnim pays each one pip by pip, and DoLevelupSequence commits each point and,
 * when it completes a level, opens the level-up dialog and waits. The next button steps that
 * dialog through LevelUpToNextItem, whose last step clears showingLevelupDialog and so lets the
 * payout go on. DoSwapObjectives then replaces objectives: a row slides out, is redrawn, and
 * slides in once no dialog is open. Animations are started by sending OnClick to named objects in
 * the scene.
 */
#include "ui/VantorScreen_ObjectivesPanel.h"

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/MusicGenerator.h"
#include "core/Player.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPlayTween.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/UITexture.h"
#include "engine/widgets/UITween.h"
#include "progression/PlayerStats.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "ui/VantorScreen_Levelup.h"

using engine::Log;
using engine::SceneObject;
using P = VantorScreen_ObjectivesPanel;

ENGINE_REGISTER_COMPONENT(VantorScreen_ObjectivesPanel)

namespace {
// Filled in during static initialisation, so that messages sent by name reach these methods. The
// strings must stay equal to the names the senders use.
const bool sMessages = [] {
  engine::Messages::Inherit<P, VantorScreen_Base>();
  engine::Messages::Register<P>("ObjectiveLerpOutComplete", &P::ObjectiveLerpOutComplete);
  engine::Messages::Register<P>("LevelUpNextButton", &P::LevelUpNextButton);
  engine::Messages::Register<P>("OnPlayerPanelDismissed", &P::OnPlayerPanelDismissed);
  engine::Messages::Register<P>("onClickGameOver_PlayerScreen", &P::onClickGameOver_PlayerScreen);
  return true;
}();

// What the panel shows of the player: the craft, the progress record and the tables, all or nothing.
struct Progress {
  GameState* game = nullptr;
  Player* craft = nullptr;
  PlayerCurrentStats* stats = nullptr;
  PlayerStats* logic = nullptr;
  // The game is left out of the test because Current sets the other three only after it has found
  // one: a true Progress has a game as well.
  explicit operator bool() const { return craft && stats && logic; }
};

Progress Current() {
  Progress p;
  p.game = GameState::Instance();
  if (!p.game) return p;
  p.craft = p.game->mPlayer.Get();
  p.stats = p.game->mStats.get();
  p.logic = p.game->mStatsLogic.Get();
  return p;
}

// Gives null for a null root or an unknown path, and Click ignores null, so the two can be nested
// without checks; a part missing from the scene is then simply not animated.
SceneObject* ChildAt(SceneObject* root, const std::string& path) {
  if (!root) return nullptr;
  engine::Transform* t = root->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

void Click(SceneObject* o) {
  if (o) o->SendMessage("OnClick", false);
}

// The payout's flag stays set only while its routine runs: a stopped routine clears it too.
struct EndGameLevelUpFlag {
  EndGameLevelUpFlag() { P::doingEndGameLevelUp = true; }
  ~EndGameLevelUpFlag() { P::doingEndGameLevelUp = false; }
  // A copy would clear the flag in its own destructor while the routine was still running.
  EndGameLevelUpFlag(const EndGameLevelUpFlag&) = delete;
  EndGameLevelUpFlag& operator=(const EndGameLevelUpFlag&) = delete;
};

// The item that opens each ability slot, by slot index; a slot stays hidden until its item is
// unlocked.
constexpr ItemID kAbilitySlotGates[3] = {ItemID::Ability_Magnet, ItemID::Item_AbilitySlot2, ItemID::Item_AbilitySlot3};

}  // namespace

void P::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "configureShipBtn", configureShipBtn);
  engine::Visit(v, "xpPipTemplate", xpPipTemplate);
  engine::Visit(v, "objectivesTable", objectivesTable);
  engine::Visit(v, "objective_0", objective_0);
  engine::Visit(v, "finishedObjectiveSound", finishedObjectiveSound);
  engine::Visit(v, "levelupSound", levelupSound);
  engine::Visit(v, "maxLevelMsg", maxLevelMsg);
  engine::Visit(v, "xpTallyContainer", xpTallyContainer);
  engine::Visit(v, "objectivesCenterObj", objectivesCenterObj);
}

// ---------------------------------------------------------------------------------------------------------
// Screen

void P::OnScreenEnabled() {
  VantorScreen_Base::OnScreenEnabled();
  // Done on the first enable only: a second pass would add another click listener and two more
  // copies of the objective row.
  if (!initialized) {
    if (SceneObject* b = configureShipBtn.Get())
      AddClickListener(*b, engine::UIDelegate(this, "onClickGameOver_PlayerScreen",
                                              [this](SceneObject* s) { onClickGameOver_PlayerScreen(s); }));
    engine::UITable* table = objectivesTable.Get();
    if (SceneObject* first = objective_0.Get(); first && table) {
      for (int j = 1; j < 3; ++j) {
        SceneObject* copy = engine::Instantiate(*first, &table->transform());
        copy->SetName("Objective_" + std::to_string(j));
        copy->transform().SetLocalScale(first->transform().localScale());
      }
      table->Reposition();
      // All three rows are looked up by name, the first included, so the scene's own row must be
      // called Objective_0 to be found.
      for (int j = 0; j < 3; ++j) {
        engine::Transform* t = table->transform().Find("Objective_" + std::to_string(j));
        objectiveRootObjects[static_cast<size_t>(j)] = t ? &t->gameObject() : nullptr;
      }
    }
    for (int i = 0; i < 3; ++i) {
      // The panel's own slots first: a locked slot is hidden, and a hidden object is found by path only.
      const std::string name = "GameOver_ability_slot_" + std::to_string(i);
      SceneObject* slot = ChildAt(&gameObject(), name);
      if (engine::World* w = engine::World::TryGet(); !slot && w) slot = w->Find(name);
      abilityIconRoots[static_cast<size_t>(i)] = slot;
    }
    initialized = true;
  }
  // The ability slots are brought up to date at once, while the tally and the objective rows wait
  // for the next frame. The ship button is hidden during a run; UpdateConfigureShipBtnVis shows it
  // again.
  GameState* game = Game();
  UpdateSelectedAbilities(game ? game->mPlayer.Get() : nullptr);
  StartRoutine("RefreshNextFrame", RefreshNextFrame());
  if (game && game->CurrentState() == GS_Playing)
    if (SceneObject* b = configureShipBtn.Get()) b->SetActive(false);
}

engine::Routine P::RefreshNextFrame() {
  co_await engine::WaitForNextFrame{};
  UpdateObjectivesPanel(Game());
  UpdateObjectiveVisuals();
}

// Redraws at once instead of on the next frame, and counts the calls in forceUpdateCount.
void P::ForceUpdatePanel() {
  ++forceUpdateCount;
  Log::Info("Objectives panel: refreshing after the progress was reloaded");
  UpdateObjectivesPanel(Game());
  UpdateObjectiveVisuals();
}

// ---------------------------------------------------------------------------------------------------------
// Refresh

SceneObject* P::CreatePip(SceneObject* parent, bool lit, const std::string& name) {
  SceneObject* tmpl = xpPipTemplate.Get();
  if (!tmpl || !parent) return nullptr;
  SceneObject* pip = engine::Instantiate(*tmpl, &parent->transform());
  pip->SetName(name);
  pip->transform().SetLocalScale(tmpl->transform().localScale());
  pip->SetActive(true);
  // The name given to a pip matters: the payout later finds tally pips by it. A lit pip is lit
  // through its Activate child, the same way the payout lights one.
  if (auto* sprite = pip->GetComponentInChildren<engine::UISprite>(true)) sprite->SetEnabled(true);
  if (lit) Click(ChildAt(pip, "Activate"));
  engine::Vector3 p = pip->transform().localPosition();
  p.z = 0;
  pip->transform().SetLocalPosition(p);
  return pip;
}

void P::UpdateObjectivesPanel(GameState* game) {
  const Progress pr = Current();
  PlayerCurrentStats* stats = game ? game->mStats.get() : nullptr;
  // This text and the 5 pips with 2 lit further down are what the panel shows when there is no
  // player data to read.
  std::string text = "Level: 2";
  bool atMax = false;
  if (game && stats) {
    atMax = PlayerStats::IsMaxLevel(*stats);
    text = "Level: " + std::to_string(stats->Level);
    if (!atMax) text += "/" + std::to_string(PlayerStats::GetMaxLevel());
    // Must come before the check for a shown container below: at the highest level the tally is
    // switched off here, so that check fails and no pips are drawn.
    if (SceneObject* m = maxLevelMsg.Get()) m->SetActive(atMax);
    if (engine::UIGrid* g = xpTallyContainer.Get()) g->gameObject().SetActive(!atMax);
  }
  VantorManager::UpdateLabel("NextLevelLabel", text);

  int32_t pips = 5, lit = 2;
  if (pr && !atMax) {
    // One pip for each point the next level costs. With 6 required and 2 earned, LevelXPTally0 to
    // LevelXPTally5 are made and the first two are lit.
    pips = pr.logic->XPRequiredForLevel(pr.stats->Level + 1);
    lit = pr.stats->mXpTowardsNextLevel;
  }
  engine::UIGrid* grid = xpTallyContainer.Get();
  const bool shown = grid && grid->gameObject().activeInHierarchy();
  if (!xpPipTemplate || !shown) {
    Log::Warning(std::string("Objectives panel: no experience tally drawn (pip template ") +
                 (xpPipTemplate ? "set" : "missing") + ", tally container " + (shown ? "shown" : "not shown") + ")");
    return;
  }
  VantorManager::DeleteAllChildren(&grid->gameObject());
  for (int32_t i = 0; i < pips; ++i) CreatePip(&grid->gameObject(), i < lit, "LevelXPTally" + std::to_string(i));
  grid->Reposition();
}

// Chooses among three cases: without a game the rows show a sample text; in a built-in mode whose
// world has leaderboards they show the real objectives, or are hidden at the highest level; in any
// other world they are all hidden.
void P::UpdateObjectiveVisuals() {
  GameState* game = Game();
  if (!game) {
    for (int32_t slot = 0; slot < 3; ++slot)
      UpdateObjectiveVisual(slot, "This is an objective. Do something cool!", true);
    return;
  }
  // The world info is read only after IsBuiltInMode has returned true.
  const bool ranked = game->IsBuiltInMode() && game->currentMasterWorldInfo->hasLeaderboards;
  if (ranked && game->mStats) {
    const bool visible = !PlayerStats::IsMaxLevel(*game->mStats);
    for (int32_t slot = 0; slot < 3; ++slot) UpdateObjectiveVisual(slot, "", visible);
    return;
  }
  for (const auto& r : objectiveRootObjects)
    if (SceneObject* o = r.Get()) o->SetActive(false);
}

// With player data, the slot's objective replaces the default text, and a slot without a valid
// objective is hidden whatever the caller asked for. A hidden row returns early and keeps its old
// label and pips.
void P::UpdateObjectiveVisual(int32_t slot, const std::string& defaultString, bool visible) {
  if (slot < 0 || slot >= 3) return;
  SceneObject* root = objectiveRootObjects[static_cast<size_t>(slot)].Get();
  if (!root) return;
  std::string text = defaultString;
  int32_t reward = 2;
  const Progress pr = Current();
  if (pr) {
    const int32_t index = pr.stats->mCurrentObjectives[static_cast<size_t>(slot)];
    const PlayerObjective* obj = pr.logic->GetObjective(index);
    if (!obj) {
      visible = false;
    } else {
      reward = obj->mXPReward;
      int32_t progress = 0;
      bool complete = false;
      pr.logic->GetObjectiveProgress(*pr.stats, *obj, index, slot, progress, complete);
      text = PlayerStats::GetObjectiveTypeDescr(*obj);
      // A finished objective says so. An unfinished one shows its progress, such as "(3/10)", if
      // its value is a counter or a run is on; otherwise the description stands alone.
      if (complete) {
        text += " (COMPLETE)";
      } else if (obj->mIsCounterValue || pr.game->CurrentState() == GS_Playing) {
        text += " (" + PlayerStats::GetObjectiveComparisonDesc(progress) + "/" +
                PlayerStats::GetObjectiveComparisonDesc(obj->mValue) + ")";
      }
    }
  }
  root->SetActive(visible);
  if (!visible) return;
  SceneObject* labelObj = ChildAt(root, "Animroot/Button/Label");
  engine::UILabel* label = labelObj ? labelObj->GetComponent<engine::UILabel>() : nullptr;
  if (!label) {
    Log::Error("Couldn't find Objectives/Animroot/Button/Label...");
    return;
  }
  label->SetText(text);
  SceneObject* grid = ChildAt(root, "Animroot/Button/rewardgrid");
  if (!grid) return;
  VantorManager::DeleteAllChildren(grid);
  // One unlit pip for each point of the reward. DoObjectiveCompleteAnim compares this number with
  // the reward before it animates, so the old pips have to go first.
  for (int32_t i = 0; i < reward; ++i) CreatePip(grid, false, std::to_string(i));
  if (auto* g = grid->GetComponent<engine::UIGrid>()) g->Reposition();
}

// A null player hides every slot, whatever has been unlocked.
void P::UpdateSelectedAbilities(Player* p) {
  const Progress pr = Current();
  for (size_t i = 0; i < 3; ++i) {
    SceneObject* r = abilityIconRoots[i].Get();
    if (!r) {
      Log::Warning("slotParent is NULL, not sure if this is an issue?");
      continue;
    }
    const bool unlocked = p && pr.stats && pr.logic && pr.logic->IsItemUnlocked(*pr.stats, kAbilitySlotGates[i]);
    r->SetActive(unlocked);
    if (!unlocked) continue;
    SceneObject* icon = ChildAt(r, "icon");
    if (!icon) continue;
    const int32_t ability = pr.stats->mAssignedAbilities[i];
    // An index outside the ability table, such as -1, leaves the slot visible but empty.
    if (ability < 0 || static_cast<size_t>(ability) >= pr.logic->mAbilityDefs.size()) {
      icon->SetActive(false);
      continue;
    }
    icon->SetActive(true);
    if (auto* sprite = icon->GetComponent<engine::UISprite>())
      sprite->SetSpriteName(pr.logic->mAbilityDefs[static_cast<size_t>(ability)].SpriteName);
  }
}

void P::UpdateConfigureShipBtnVis() {
  if (!Game()) return;
  if (SceneObject* b = configureShipBtn.Get()) b->SetActive(true);
}

// Below the highest level only finished objectives are replaced; at the highest level all three
// slots are reassigned and slid out, and ObjectiveLerpOutComplete then leaves them out.
void P::DoSwapObjectives() {
  const Progress pr = Current();
  if (!pr) return;
  const bool atMax = PlayerStats::IsMaxLevel(*pr.stats);
  for (int32_t slot = 0; slot < 3; ++slot) {
    const int32_t index = pr.stats->mCurrentObjectives[static_cast<size_t>(slot)];
    if (!atMax && !pr.logic->ObjectiveIsComplete(*pr.stats, index)) continue;
    // The new objective is stored before the row moves, but the row keeps its old text until
    // ObjectiveLerpOutComplete redraws it out of view.
    pr.logic->AssignObjectiveForSlot(slot, *pr.stats);
    Click(ChildAt(objectiveRootObjects[static_cast<size_t>(slot)].Get(), "event_slideOut"));
  }
}

// Works only from inside a tween's callback: it takes the tween now reporting and finds the row
// that contains it. Without such a tween, or for one outside the three rows, nothing happens.
void P::ObjectiveLerpOutComplete() {
  const Progress pr = Current();
  if (pr.stats && PlayerStats::IsMaxLevel(*pr.stats)) return;
  SceneObject* source = nullptr;
  if (engine::UITween* t = engine::UITween::current()) source = &t->gameObject();
  else if (engine::UIPlayTween* t = engine::UIPlayTween::current()) source = &t->gameObject();
  if (!source) return;
  for (int32_t slot = 0; slot < 3; ++slot) {
    SceneObject* root = objectiveRootObjects[static_cast<size_t>(slot)].Get();
    if (!root || !source->transform().IsChildOf(&root->transform())) continue;
    UpdateObjectiveVisual(slot, "New Objective!", true);
    StartRoutine(SlideInWhenLevelupClosed(slot));
    return;
  }
}

// Holds the new objective back while the level-up dialog is open, including the pause before the
// dialog appears.
engine::Routine P::SlideInWhenLevelupClosed(int32_t slot) {
  auto open = engine::WaitWhile{[this] { return showingLevelupDialog; }};
  co_await open;
  Click(ChildAt(objectiveRootObjects[static_cast<size_t>(slot)].Get(), "event_slideIn"));
}

void P::onClickGameOver_PlayerScreen(SceneObject*) {
  if (VantorManager* m = VantorManager::InstanceOrNull()) {
    m->gameObject().BroadcastMessage("OnClickGameOver_PlayerScreen", false);
    if (VantorScreen_Base* player = m->screen_Player.Get())
      player->EnableScreen();
    else
      seam::NotBuilt("The player screen (VantorManager.screen_Player)");
  }
}

// The player may have assigned other abilities on the player screen, so the icons are read again;
// a hidden panel skips this, as OnScreenEnabled refreshes them anyway.
void P::OnPlayerPanelDismissed() {
  if (!gameObject().activeInHierarchy()) return;
  GameState* game = Game();
  if (Player* craft = game ? game->mPlayer.Get() : nullptr) UpdateSelectedAbilities(craft);
}

// ---------------------------------------------------------------------------------------------------------
// Payout and level-up

void P::PlaySound(const std::shared_ptr<engine::AudioClip>& clip) {
  GameState* game = Game();
  MusicGenerator* music = game ? game->mMusicGenerator.Get() : nullptr;
  if (clip && music) music->PlayOneShotFX(clip, MusicGenerator::MainCameraSource(), 1);
}

// Awaits each objective's payout before it looks at the next, so only one animation or level-up
// dialog runs at a time. The opening one-second pause comes only if some objective is complete.
engine::Routine P::DoCompleteObjectives() {
  EndGameLevelUpFlag flag;
  const Progress pr = Current();
  if (!pr) co_return;
  bool first = true;
  for (int32_t slot = 0; slot < 3; ++slot) {
    const int32_t index = pr.stats->mCurrentObjectives[static_cast<size_t>(slot)];
    if (!pr.logic->ObjectiveIsComplete(*pr.stats, index)) continue;
    if (first) {
      co_await engine::WaitForSeconds{1.0f};
      first = false;
    }
    const PlayerObjective* obj = pr.logic->GetObjective(index);
    co_await DoObjectiveCompleteAnim(slot, obj ? obj->mXPReward : 0);
  }
}

engine::Routine P::DoObjectiveCompleteAnim(int32_t objSlotIndex, int32_t XPReward) {
  const Progress pr = Current();
  if (!pr || objSlotIndex < 0 || objSlotIndex >= 3) co_return;
  SceneObject* grid = ChildAt(objectiveRootObjects[static_cast<size_t>(objSlotIndex)].Get(), "Animroot/Button/rewardgrid");
  // A missing grid counts as a mismatch too.
  const bool matches = grid && grid->transform().childCount() == XPReward;
  if (!matches) {
    Log::Error(grid ? "Mismatched number of pips for objective!" : "Couldn't find objective pips during level up!");
    // The player earned it all the same: pay it without the pips.
    for (int32_t p = 0; p < XPReward; ++p) co_await DoLevelupSequence();
    co_return;
  }
  // Level-up dialogs can keep this routine waiting for a long time, so the grid is kept as a Ref
  // and looked up again for each pip.
  engine::Ref<SceneObject> gridRef(grid);
  for (int32_t p = 0; p < XPReward; ++p) {
    engine::UIGrid* tally = xpTallyContainer.Get();
    // Pips are numbered from 0, so the count of earned points is also the number of the first
    // unlit pip: with 2 earned, LevelXPTally2 lights up. This has to come before
    // DoLevelupSequence, which commits the point.
    Click(ChildAt(tally ? &tally->gameObject() : nullptr, "LevelXPTally" + std::to_string(pr.stats->mXpTowardsNextLevel) + "/Activate"));
    if (SceneObject* g = gridRef.Get(); g && p < g->transform().childCount())
      Click(ChildAt(&g->transform().GetChild(p)->gameObject(), "Activate"));
    PlaySound(finishedObjectiveSound);
    co_await engine::WaitForSeconds{0.5f};
    co_await DoLevelupSequence();
  }
}

// Commits one point of the pending experience and returns at once if there is none or if the point
// completes no level. Otherwise it stays suspended until the player has stepped through the whole
// dialog.
engine::Routine P::DoLevelupSequence() {
  const Progress pr = Current();
  if (!pr || pr.stats->mCurrentRoundPendingXP <= 0) co_return;
  if (!pr.logic->CommitXPAndCheckLevelUp(*pr.stats, 1)) co_return;
  // Set before the pause, so that a row waiting in SlideInWhenLevelupClosed does not slide in just
  // ahead of the dialog.
  showingLevelupDialog = true;
  co_await engine::WaitForSeconds{1.5f};

  pr.logic->DoLevelup(*pr.stats);
  LevelupItemIndex = 0;
  PlaySound(levelupSound);
  VantorManager* screens = VantorManager::InstanceOrNull();
  // The screen is activated before the label and the item parent are used, since a hidden object
  // is not found by name.
  if (VantorScreen_Levelup* levelup = screens ? screens->screen_Levelup.Get() : nullptr) levelup->FadeInPanels();
  VantorManager::UpdateLabel("LevelUpHeader", "UNLOCKED LEVEL " + std::to_string(pr.stats->Level));
  // DoLevelup has already raised the level. The first level that can be reached is 2, so its
  // definition has index 0, and reaching level 5 reads index 3.
  const PlayerLevelDefinition* def = pr.logic->GetLevelDef(*pr.stats, pr.stats->Level - 2);
  // Kept as a copy for the later button presses. Without a definition the dialog has no unlock
  // pages and its reward page shows 0 tris.
  levelupInfo = def ? std::optional<PlayerLevelDefinition>(*def) : std::nullopt;
  // Puts the item at x = 1000 before the first slide-in event is sent.
  if (engine::World* w = engine::World::TryGet())
    if (SceneObject* parent = w->Find("LevelupItemInfoParent")) parent->transform().SetPosition({1000, 0, 0});
  LevelUpToNextItem();

  // Waits for the last step of LevelUpToNextItem, then redraws the tally for the new level before
  // the next point is paid, because the payout lights pips by number.
  auto open = engine::WaitWhile{[this] { return showingLevelupDialog; }};
  co_await open;
  UpdateObjectivesPanel(Game());
  co_await engine::WaitForSeconds{1.0f};
}

// Fills the one item display that all pages of the dialog share, so every part is set again for
// each page. An empty texture name loads nothing.
void P::ShowLevelupItem(const std::string& texture, const std::string& header, const std::string& desc) {
  engine::World* w = engine::World::TryGet();
  SceneObject* parent = w ? w->Find("LevelupItemInfoParent") : nullptr;
  if (!parent) {
    Log::Warning("Couldn't find LevelupItemInfoParent");
    return;
  }
  if (SceneObject* t = ChildAt(parent, "texture")) {
    std::shared_ptr<engine::Texture> tex;
    if (!texture.empty()) tex = engine::RenderAssets::LoadTexture(texture);
    if (auto* widget = t->GetComponent<engine::UITexture>()) widget->SetTexture(tex);
    // Items without a picture show their name and text alone.
    t->SetActive(tex != nullptr);
  }
  if (SceneObject* h = ChildAt(parent, "ItemInfoHeader"))
    if (auto* l = h->GetComponent<engine::UILabel>()) l->SetText(header);
  if (SceneObject* d = ChildAt(parent, "ItemInfoDesc"))
    if (auto* l = d->GetComponent<engine::UILabel>()) l->SetText(desc);
}

// Shows page LevelupItemIndex and moves the index on. With 2 unlocks, the call from
// DoLevelupSequence shows the first, the first press the second, the next press the tris, and the
// third press closes the dialog. With no unlocks the tris come first and one press closes it.
void P::LevelUpToNextItem() {
  const Progress pr = Current();
  const int32_t n = levelupInfo ? static_cast<int32_t>(levelupInfo->mUnlocks.size()) : 0;
  const int32_t i = LevelupItemIndex;
  if (i < n) {
    if (pr) {
      const ItemUnlock* unlock = pr.logic->GetItemUnlock(levelupInfo->mUnlocks[static_cast<size_t>(i)]);
      // A missing entry is only logged; the slide-in and the step to the next page still happen,
      // so the dialog can be finished.
      if (!unlock)
        Log::Error("Couldn't find unlock for levelup info!");
      else
        ShowLevelupItem(unlock->mItemTexture, unlock->mItemName(), unlock->mItemDesc());
      VantorManager::ActivateCodeEvent("Levelup_ItemSlideIn");
    }
  } else if (i == n) {
    const int32_t tris = levelupInfo ? levelupInfo->triReward : 0;
    const ItemUnlock* unlock = pr.logic ? pr.logic->GetItemUnlock(ItemID::Level_tri_reward) : nullptr;
    if (!unlock)
      Log::Error("Couldn't find unlock for levelup info!");
    else
      ShowLevelupItem(unlock->mItemTexture, unlock->mItemName(),
                      "tri-emoticon" + std::to_string(tris) + "\n\n" + unlock->mItemDesc());
    // The tris are paid as their page comes up, not when the dialog closes, and even if the page's
    // own entry is missing. As the index then moves on, each level pays them once.
    if (pr.game) pr.game->AddTris(tris);
    VantorManager::ActivateCodeEvent("Levelup_ItemSlideIn");
  } else {
    VantorManager* screens = VantorManager::InstanceOrNull();
    if (VantorScreen_Levelup* levelup = screens ? screens->screen_Levelup.Get() : nullptr) levelup->FadeOutPanels();
    // This releases both the suspended DoLevelupSequence and any row waiting to slide in.
    showingLevelupDialog = false;
    UpdateObjectivesPanel(Game());
  }
  ++LevelupItemIndex;
}

void P::LevelUpNextButton() { LevelUpToNextItem(); }
