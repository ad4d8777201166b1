/*
 * Drives the in-game HUD: score and point pop-ups, the combo pips, pickup and ability slots, and
 * the pause menu's buttons. Opening the screen builds the pips once and binds the buttons; after
 * that, calls from outside push new values in, and Update only shifts the score background. The
 * combo runs on two routines that share doingTriLevelupSequence: while the filled sequence plays,
 * newly earned pips wait for it to end. ResetTriComboCount stops both and clears that flag
 * together with the count. Most methods accept a missing game or an unset scene reference and then
 * do less or nothing.
 */
#include "ui/VantorScreen_GameHud.h"

#include <cstdlib>

#include "core/CurrentRoundStats.h"
#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/Player.h"
#include "core/StringManager.h"
#include "core/VRControls.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/UITween.h"
#include "progression/PlayerStats.h"
#include "ui/ButtonBinding.h"
#include "ui/VantorManager.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_GameHud)

using engine::Log;
using engine::SceneObject;

namespace {
// Inherit makes the HUD answer the base's OnTweenOutFinished message as well;
// HudMessageDeactivated is added on top of it.
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_GameHud, VantorScreen_Base>();
  engine::Messages::Register<VantorScreen_GameHud>("HudMessageDeactivated", &VantorScreen_GameHud::HudMessageDeactivated);
  return true;
}();

// The pip's animations hang on named children and start on an "OnClick" message, as if the child
// had been clicked. A null pip or a missing child is skipped, so callers can pass the result of
// Pip() unchecked.
void SendClick(SceneObject* pip, const char* child) {
  engine::Transform* t = pip ? pip->transform().Find(child) : nullptr;
  if (t) t->gameObject().SendMessage("OnClick");
}

// Missing stats or stats logic count as "not unlocked".
bool StatsSay(const GameState* game, ItemID item) {
  return game && game->mStats && game->mStatsLogic && game->mStatsLogic->IsItemUnlocked(*game->mStats, item);
}
}  // namespace

void PickupHudObject::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "model", model);
  engine::Visit(v, "counterLabel", counterLabel);
  engine::Visit(v, "holder", holder);
}

void AbilityHudObject::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "icon", icon);
  engine::Visit(v, "holder", holder);
}

void VantorScreen_GameHud::Reflect(engine::FieldVisitor& v) {
  // The base call adds onEnableTweenEvent and DoInputDebounce to the visited fields; without it
  // the HUD would lose both.
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "hudMsgObj", hudMsgObj);
  engine::Visit(v, "hudMsgAnim", hudMsgAnim);
  engine::Visit(v, "multiplierPipTemplate", multiplierPipTemplate);
  engine::Visit(v, "multiplierPipGrid", multiplierPipGrid);
  engine::Visit(v, "multiplierBG", multiplierBG);
  engine::Visit(v, "scoreLabel", scoreLabel);
  engine::Visit(v, "multiplierLabel", multiplierLabel);
  engine::Visit(v, "messageLabel", messageLabel);
  engine::Visit(v, "multiplierRoot", multiplierRoot);
  engine::Visit(v, "pauseButton", pauseButton);
  engine::Visit(v, "resumeButton", resumeButton);
  engine::Visit(v, "cameraToggleButton", cameraToggleButton);
  engine::Visit(v, "mainMenuButton", mainMenuButton);
  engine::Visit(v, "portalIndicatorObj", portalIndicatorObj);
  engine::Visit(v, "cameraModeLabel", cameraModeLabel);
  engine::Visit(v, "controlsToggleButton", controlsToggleButton);
  engine::Visit(v, "controlsToggleLabel", controlsToggleLabel);
  engine::Visit(v, "extraScoreTemplate", extraScoreTemplate);
  engine::Visit(v, "scoreBGParent", scoreBGParent);
  engine::Visit(v, "scoreBGShiftPerDigit", scoreBGShiftPerDigit);
  engine::Visit(v, "scoreBGMinDigits", scoreBGMinDigits);
  engine::Visit(v, "jumpButton", jumpButton);
  engine::Visit(v, "pickupSlots", pickupSlots);
  engine::Visit(v, "abilitySlots", abilitySlots);
}

std::string VantorScreen_GameHud::GroupSeparated(int64_t value) {
  const bool negative = value < 0;
  // The negation is done on the unsigned value, because the smallest int64_t has no positive
  // counterpart and negating it as signed would overflow.
  std::string digits = std::to_string(negative ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  // Length of the first group, 1 to 3 digits. For 1234567 there are 7 digits, so lead is 1 and
  // commas go in before indices 1 and 4: "1,234,567". For 123456 lead is 3, not 0, which avoids a
  // leading comma: "123,456".
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i >= lead && (i - lead) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

// Only the paused HUD has something to select. During play the answer is null, so AutoSelectObject
// picks no default button.
engine::SceneObject* VantorScreen_GameHud::GetDefaultSelectedButton() {
  GameState* game = Game();
  return game && game->Paused() ? resumeButton.Get() : nullptr;
}

void VantorScreen_GameHud::OnScreenEnabled() {
  VantorScreen_Base::OnScreenEnabled();
  // Has to come before ResetTriComboCount and before any pip is lit, since those look the pips up
  // as children of the grid.
  PreparePips();
  GameState* game = Game();
  if (game) {
    // With a game, the multiplier display appears only once the player has unlocked that feature.
    if (SceneObject* root = multiplierRoot.Get()) root->SetActive(StatsSay(game, ItemID::Feature_Multiplier));
  } else {
    // With the UI alone there are no stats to read, so the slots get placeholder icons and the
    // combo starts empty.
    UpdateAbilities();
    ResetTriComboCount();
  }
  if (SceneObject* p = pauseButton.Get()) p->SetActive(true);
  BindClick(pauseButton.Get(), this, "OnClickPause", &VantorScreen_GameHud::OnClickPause);
  BindClick(resumeButton.Get(), this, "OnClickResume", &VantorScreen_GameHud::OnClickResume);
  BindClick(cameraToggleButton.Get(), this, "onClickCameraToggle", &VantorScreen_GameHud::onClickCameraToggle);
  BindClick(mainMenuButton.Get(), this, "OnClickMain", &VantorScreen_GameHud::OnClickMain);
  BindClick(controlsToggleButton.Get(), this, "OnClickControlsToggle", &VantorScreen_GameHud::OnClickControlsToggle);
  // The press handler is assigned, not chained, so opening the HUD again replaces it and one press
  // still means one call.
  if (SceneObject* jump = jumpButton.Get())
    engine::UIEventListener::Get(jump)->onPress = [this](SceneObject* s, bool pressed) { OnPressJump(s, pressed); };
  // The template serves only as a source for the copies made in AddPoints and must not be seen
  // itself.
  if (engine::UILabel* extra = extraScoreTemplate.Get(); extra && extra->gameObject().activeSelf())
    extra->gameObject().SetActive(false);
  if (GameState::IsVRMode())
    if (SceneObject* c = controlsToggleButton.Get()) c->SetActive(true);
}

// Shows the pause panel and gives controller and keyboard users the resume button. Both labels are
// refreshed on every pause, so they show the modes in force at that moment.
void VantorScreen_GameHud::ActivatePause() {
  VantorManager::ActivateCodeEvent("Pause_Activate");
  VantorManager::SetSelectedObject(resumeButton.Get());
  UpdateCameraModeLabel();
  UpdateControlsToggleLabel(controlsToggleLabel.Get());
}

// Only changes the game's paused state; showing the panel is the work of ActivatePause, which is
// not called from here.
void VantorScreen_GameHud::OnClickPause(engine::SceneObject*) {
  if (GameState* game = Game()) game->SetPaused(true);
}

void VantorScreen_GameHud::OnClickResume(engine::SceneObject*) {
  if (GameState* game = Game()) game->SetPaused(false);
}

void VantorScreen_GameHud::onClickCameraToggle(engine::SceneObject*) {
  GameState* game = Game();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  if (!craft) return;
  craft->ToggleCameraMode();
  // Has to follow the toggle, because the label is read from the game's current camera mode.
  UpdateCameraModeLabel();
}

void VantorScreen_GameHud::OnClickControlsToggle(engine::SceneObject*) {
  if (GameState::IsVRMode()) VRControls::ToggleControls();
  UpdateControlsToggleLabel(controlsToggleLabel.Get());
}

void VantorScreen_GameHud::UpdateControlsToggleLabel(engine::UILabel* label) {
  if (label && GameState::IsVRMode()) label->SetText(VRControls::GetControlModeDesc());
}

void VantorScreen_GameHud::UpdateCameraModeLabel() {
  engine::UILabel* label = cameraModeLabel.Get();
  GameState* game = Game();
  if (!label || !game) return;
  // A camera mode other than these two leaves the previous text in place.
  if (game->currentCameraMode == CameraMode::FirstPerson)
    label->SetText("First Person");
  else if (game->currentCameraMode == CameraMode::Default)
    label->SetText("Default");
}

void VantorScreen_GameHud::OnClickMain(engine::SceneObject*) {
  VantorManager* screens = VantorManager::InstanceOrNull();
  if (!screens) return;
  // If the string table has no entry, the key itself is shown, so the dialog is never without
  // text.
  const std::string title = StringManager::GetString("promptHdr_QuitRound").value_or("promptHdr_QuitRound");
  const std::string message = StringManager::GetString("promptMsg_QuitRound").value_or("promptMsg_QuitRound");
  // The answer comes later, so the callback captures nothing and looks the game up again. Only OK
  // has a callback; cancelling leaves the game paused as it was.
  screens->Dialog(title, message, DialogType::OK_CANCEL, [] {
    GameState* game = GameState::Instance();
    if (!game) return;
    // The pause is lifted before the return to the launch screen is started.
    game->SetPaused(false);
    game->StartRoutine(game->GotoLaunchScreen_Async(true, false));
  });
}

void VantorScreen_GameHud::OnPressJump(engine::SceneObject*, bool pressed) {
  GameState* game = Game();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  // Acts on the press alone; the release also arrives here and is ignored.
  if (pressed && craft) craft->DoJump();
}

bool VantorScreen_GameHud::ShowJumpButton() {
  // Phones only; this build runs on desktops, where the jump is on a key, a button or a tap.
  return false;
}

void VantorScreen_GameHud::OnUpdateJumpVisibility() {
  GameState* game = Game();
  Player* craft = game ? game->mPlayer.Get() : nullptr;
  if (!craft || !ShowJumpButton()) return;
  if (SceneObject* jump = jumpButton.Get()) jump->SetActive(craft->roundStats && craft->roundStats->numJumpPowerups > 0);
}

// --- Tri-combo pips ----------------------------------------------------------------------------------------

void VantorScreen_GameHud::PreparePips() {
  // The flag is set only after both scene references were found, so a call that came too early is
  // simply repeated by the next one.
  if (mPipsPrepared) return;
  SceneObject* tmpl = multiplierPipTemplate.Get();
  engine::UIGrid* grid = multiplierPipGrid.Get();
  if (!tmpl || !grid) return;
  // A template lying inside the grid would be counted by childCount() and shift every pip index by
  // one, so it is taken out. Its scale is saved first and put back after the move, and the copies
  // use it too.
  if (tmpl->transform().parent() == &grid->transform()) {
    mPipScale = tmpl->transform().localScale();
    tmpl->transform().SetParent(nullptr, false);
    tmpl->transform().SetLocalScale(mPipScale);
    tmpl->SetActive(false);
  }
  mPipsPrepared = true;
  SetupTriComboGrid();
}

void VantorScreen_GameHud::SetupTriComboGrid() {
  SceneObject* tmpl = multiplierPipTemplate.Get();
  engine::UIGrid* grid = multiplierPipGrid.Get();
  if (!tmpl || !grid) return;
  // Tops the grid up to kPipCount, counting children already there, so a repeated call adds
  // nothing. Each copy must be switched on because the template is inactive.
  while (grid->transform().childCount() < kPipCount) {
    SceneObject* pip = engine::Instantiate(*tmpl, &grid->transform());
    pip->transform().SetLocalScale(mPipScale);
    pip->SetActive(true);
  }
  grid->Reposition();
}

// Pips are addressed by their child position in the grid, so the order of the children is the
// order in which they light up. Returns null outside the range or without a grid.
SceneObject* VantorScreen_GameHud::Pip(int32_t index) const {
  engine::UIGrid* grid = multiplierPipGrid.Get();
  if (!grid || index < 0 || index >= grid->transform().childCount()) return nullptr;
  return &grid->transform().GetChild(index)->gameObject();
}

void VantorScreen_GameHud::ResetTriComboCount() {
  CallJournal::Note("VantorScreen_GameHud.ResetTriComboCount");
  PreparePips();
  StopRoutine("ComboFilledSequenced");
  StopRoutine("AddTriPipInternal");
  // A stopped ComboFilledSequenced never reaches the line that clears this flag. Left set, it
  // would make every later AddTriPipInternal wait without end.
  doingTriLevelupSequence = false;
  for (int32_t i = 0; i < kPipCount; ++i) {
    SceneObject* pip = Pip(i);
    if (!pip) continue;
    // Each pip goes back to its unlit look: the lit part is hidden, the unlit part is blackened
    // and shown, and the scale is restored in case an animation was cut off midway.
    if (engine::Transform* lit = pip->transform().Find("ActiveVisual")) lit->gameObject().SetActive(false);
    if (engine::Transform* unlit = pip->transform().Find("UnactiveVisual")) {
      if (auto* sprite = unlit->gameObject().GetComponent<engine::UISprite>()) sprite->SetColor(engine::Color::black());
      unlit->gameObject().SetActive(true);
    }
    pip->transform().SetLocalScale(mPipScale);
  }
  comboCountCurrent = 0;
}

// Gives the new pip the current count as its index, then counts on. The pip that brings the count
// to kPipCount also starts the filled sequence, and the count returns to 0 at once, so the next
// pip begins a new row even while the sequence still plays.
void VantorScreen_GameHud::AddTriComboPip() {
  CallJournal::Note("VantorScreen_GameHud.AddTriComboPip");
  // Started ahead of the filled sequence, which raises the flag that holds pips back; in the
  // opposite order the last pip could be delayed until the sequence was over.
  StartRoutine("AddTriPipInternal", AddTriPipInternal(comboCountCurrent));
  ++comboCountCurrent;
  if (comboCountCurrent >= kPipCount) {
    StartRoutine("ComboFilledSequenced", ComboFilledSequenced());
    comboCountCurrent = 0;
  }
}

// The index is passed by value, so a pip that had to wait still lights its own place after
// comboCountCurrent has moved on. The flag is checked again every frame.
engine::Routine VantorScreen_GameHud::AddTriPipInternal(int32_t index) {
  while (doingTriLevelupSequence) co_await engine::WaitForNextFrame{};
  SendClick(Pip(index), "Activate");
}

engine::Routine VantorScreen_GameHud::ComboFilledSequenced() {
  doingTriLevelupSequence = true;
  engine::UIGrid* grid = multiplierPipGrid.Get();
  const int32_t count = grid ? grid->transform().childCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    SendClick(Pip(i), "Filled");
    // The wait also follows the last pip, so new pips are held back for count times kFilledStep
    // seconds. Without a grid the count is 0 and the flag drops again at once.
    co_await engine::WaitForSeconds{kFilledStep};
  }
  doingTriLevelupSequence = false;
}

// --- Points, counters, abilities ---------------------------------------------------------------------------

void VantorScreen_GameHud::AddPoints(float points) {
  // The check avoids building the string when nothing is being recorded.
  if (CallJournal::recording())
    CallJournal::Note("VantorScreen_GameHud.AddPoints " + std::to_string(static_cast<int64_t>(points)));
  engine::UILabel* tmpl = extraScoreTemplate.Get();
  if (!tmpl) return;
  engine::Transform& t = tmpl->transform();
  // The copy takes the template's place and parent, so several pop-ups can run at the same time
  // without sharing a label.
  SceneObject* copy = engine::Instantiate(tmpl->gameObject(), t.position(), t.rotation(), t.parent());
  copy->SetActive(true);
  if (auto* label = copy->GetComponent<engine::UILabel>())
    label->SetText(GroupSeparated(static_cast<int64_t>(std::llround(points))));
  // Starts the copy's animation; the copy is destroyed one second later, so an animation longer
  // than that would be cut off.
  copy->SendMessage("OnClick");
  engine::Destroy(copy, 1.0f);
}

void VantorScreen_GameHud::UpdatePickupCount(int32_t index, int32_t amount, int32_t max) {
  if (CallJournal::recording())
    CallJournal::Note("VantorScreen_GameHud.UpdatePickupCount " + std::to_string(index) + " " + std::to_string(amount) +
                      "/" + std::to_string(max));
  const bool inRange = index >= 0 && static_cast<size_t>(index) < pickupSlots.size();
  // The range test comes first, so the slot is never indexed with a bad value. A slot lacking its
  // label or model is reported in the same way and left untouched.
  if (!inRange || !pickupSlots[static_cast<size_t>(index)].counterLabel || !pickupSlots[static_cast<size_t>(index)].model) {
    Log::Error("tried to update hud counter for slot " + std::to_string(index) + " but that slot wasn't setup!");
    return;
  }
  PickupHudObject& slot = pickupSlots[static_cast<size_t>(index)];
  // The model and counter depend on the amount, the holder on the maximum. With 2 of 3 everything
  // shows and the label reads "2/3"; with 0 of 3 only the empty holder remains; with a maximum of
  // 0 the holder goes too.
  slot.model->SetActive(amount > 0);
  slot.counterLabel->gameObject().SetActive(amount > 0);
  slot.counterLabel->SetText(std::to_string(amount) + "/" + std::to_string(max));
  if (SceneObject* holder = slot.holder.Get()) holder->SetActive(max > 0);
}

void VantorScreen_GameHud::UpdateAbilities() {
  CallJournal::Note("VantorScreen_GameHud.UpdateAbilities");
  GameState* game = Game();
  const bool withCraft = game && game->mPlayer && game->mStats && game->mStatsLogic;
  // Number of slots whose holder is shown, counted from the first: with 2, slots 0 and 1 are
  // visible. Without a player and stats it is 3.
  const int32_t usable = withCraft ? game->mStatsLogic->UnlockedAbilities(*game->mStats) : 3;
  for (size_t i = 0; i < abilitySlots.size(); ++i) {
    std::string sprite = "mag-ability";
    if (withCraft) {
      sprite.clear();
      // A slot beyond the end of the assigned list is treated like an unassigned one, -1. That, or
      // an index outside the definitions, leaves the sprite name empty and so hides the icon,
      // while the holder still follows the unlocked count.
      const int32_t assigned = i < game->mStats->mAssignedAbilities.size() ? game->mStats->mAssignedAbilities[i] : -1;
      const auto& defs = game->mStatsLogic->mAbilityDefs;
      if (assigned >= 0 && static_cast<size_t>(assigned) < defs.size()) sprite = defs[static_cast<size_t>(assigned)].SpriteName;
    }
    AbilityHudObject& slot = abilitySlots[i];
    if (engine::UISprite* icon = slot.icon.Get()) {
      if (!sprite.empty()) icon->SetSpriteName(sprite);
      icon->gameObject().SetActive(!sprite.empty());
    }
    if (SceneObject* holder = slot.holder.Get()) holder->SetActive(static_cast<int32_t>(i) < usable);
  }
}

void VantorScreen_GameHud::ResetHud() {
  CallJournal::Note("VantorScreen_GameHud.ResetHud");
  if (engine::UISprite* bg = multiplierBG.Get()) {
    std::vector<engine::UITween*> tweens;
    bg->gameObject().GetComponents(tweens);
    // The tweens are switched off before the colour is set; one still running could overwrite the
    // white again.
    for (engine::UITween* tw : tweens) tw->SetEnabled(false);
    bg->SetColor(engine::Color::white());
  }
  VantorManager::ActivateCodeEvent("GameHud_Reset");
  // Puts the message back to its starting position, keeping only its depth.
  if (engine::Transform* anim = hudMsgAnim.Get()) anim->SetLocalPosition({0, -300, anim->localPosition().z});
  ResetTriComboCount();
  doingTriLevelupSequence = false;
}

// Reached by message name, so an animation in the scene can hide the message object when it ends.
void VantorScreen_GameHud::HudMessageDeactivated() {
  if (SceneObject* msg = hudMsgObj.Get()) msg->SetActive(false);
}

void VantorScreen_GameHud::Update() {
  engine::UILabel* score = scoreLabel.Get();
  engine::Transform* bg = scoreBGParent.Get();
  if (!score || !bg) return;
  // Counts characters, not digits, so thousands separators widen the background as well.
  const int32_t length = static_cast<int32_t>(score->text().size());
  if (length > scoreBGMinDigits) {
    const engine::Vector3 p = bg->localPosition();
    // Shifts by scoreBGShiftPerDigit for each character above the minimum. With a minimum of 4 and
    // a shift of 10, "12,345" has 6 characters and gives x = 20. The position is computed afresh
    // rather than added to, so running every frame does not make it drift.
    bg->SetLocalPosition({static_cast<float>(length - scoreBGMinDigits) * scoreBGShiftPerDigit, p.y, 0});
  }
}
