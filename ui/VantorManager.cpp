/*
 * Coordinates what the screens share: the stack of open screens, the selected control, the dialogs
 * and the hint overlay. Init hides the root screens and hooks the UI camera's callbacks, and
 * Update does nothing until that has happened. Screens report opening and closing through
 * NotifyScreenActivated, and the top of the stack then decides which control controller mode may
 * select. State changes and standard dialogs reach the scene as named event objects that are sent
 * OnClick. The screen stack is static, so it does not end with one manager and has to be cleared
 * by ResetProcessState.
 */
#include "ui/VantorManager.h"

#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIReflect.h"
#include "ui/UIInput.h"
#include "ui/VelkoraHUD.h"

using engine::Log;
using engine::SceneObject;
using engine::UICamera;
using engine::UIControlScheme;

ENGINE_REGISTER_COMPONENT(VantorManager)

namespace {

// What scene bindings may call on the manager.
const bool sMessages = [] {
  engine::Messages::Register<VantorManager>("OnClickHintOK", &VantorManager::OnClickHintOK);
  engine::Messages::Register<VantorManager>("OnLeaderboards_Dismissed", &VantorManager::OnLeaderboards_Dismissed);
  engine::Messages::Register<VantorManager>("OnPlayerPanelExit", &VantorManager::OnPlayerPanelExit);
  engine::Messages::Register<VantorManager>("EndScreenHighlight", &VantorManager::EndScreenHighlight);
  // The value only gives the static something to hold, so that the registrations run while this
  // file's statics are initialised.
  return true;
}();

// Filled by Existing() on its first successful search. Once the Ref no longer resolves, the next
// call searches the world again.
engine::Ref<VantorManager> sInstance;

// The manager if there is one, without the error Instance() logs: for the statics that screens call in
// scenes that may have no manager.
VantorManager* Existing() {
  if (VantorManager* m = sInstance.Get()) return m;
  engine::World* w = engine::World::TryGet();
  SceneObject* o = w ? w->Find("VantorCamera") : nullptr;
  VantorManager* m = o ? o->GetComponent<VantorManager>() : nullptr;
  if (m) sInstance = m;
  return m;
}

// An absent world, an empty name and a failed search all give null, so callers need a single
// check.
SceneObject* FindActive(const std::string& name) {
  engine::World* w = engine::World::TryGet();
  return w && !name.empty() ? w->Find(name) : nullptr;
}

bool IsBelow(const SceneObject* o, const SceneObject* root) {
  return o && root && o->transform().IsChildOf(&root->transform());
}

// The names TestState is visited under in Reflect; wherever its value is kept by name, a changed
// spelling here has to be followed.
const char* const kStateNames[] = {"GS_LaunchScreen", "GS_Playing", "GS_GameOver", "GS_EditMode", "GS_Unititialized"};

}  // namespace

VantorManager::~VantorManager() = default;

VantorManager* VantorManager::InstanceOrNull() { return Existing(); }

VantorManager* VantorManager::Instance() {
  if (VantorManager* m = Existing()) return m;
  Log::Error(
      "VantorManager.Instance: there must be one active screen manager in the scene (a VantorManager on the "
      "scene object \"VantorCamera\").");
  return nullptr;
}

// Clears shared references and flags together. Dropping sInstance as well makes the next lookup
// search the world instead of returning the cached manager.
void VantorManager::ResetProcessState() {
  screenStack.clear();
  selectionStack.clear();
  standardDialogActive = false;
  isShowingHighlight = false;
  lastKeyboardSelectedObject = nullptr;
  controllerSelectedObject = nullptr;
  returnToMenuActiveScreen = nullptr;
  VantorLayerIndex = 0;
  sInstance = nullptr;
}

void VantorManager::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "screen_Launch", screen_Launch);
  engine::Visit(v, "screen_Worlds", screen_Worlds);
  engine::Visit(v, "screen_Options", screen_Options);
  engine::Visit(v, "screen_Leaderboards", screen_Leaderboards);
  engine::Visit(v, "screen_Store", screen_Store);
  engine::Visit(v, "screen_BuyDialog", screen_BuyDialog);
  engine::Visit(v, "screen_Player", screen_Player);
  engine::Visit(v, "screen_GameOver", screen_GameOver);
  engine::Visit(v, "screen_Objectives", screen_Objectives);
  engine::Visit(v, "screen_Levelup", screen_Levelup);
  engine::Visit(v, "gameHUD", gameHUD);
  engine::Visit(v, "screen_Invite", screen_Invite);
  engine::Visit(v, "dialogScreen", dialogScreen);
  engine::Visit(v, "ratingDialogScreen", ratingDialogScreen);
  engine::Visit(v, "loginScreen", loginScreen);
  engine::Visit(v, "shareDialogScreen", shareDialogScreen);
  engine::Visit(v, "mShipPreviewRoot", mShipPreviewRoot);
  engine::Visit(v, "LeaderboardScreen", LeaderboardScreen);
  engine::Visit(v, "userWorldMsg_WorldName", userWorldMsg_WorldName);
  engine::Visit(v, "userWorldMsg_Author", userWorldMsg_Author);
  engine::Visit(v, "hintHighlight_Parent", hintHighlight_Parent);
  engine::Visit(v, "hintHighlight_Scale", hintHighlight_Scale);
  engine::Visit(v, "hintHighlight_CircleParent", hintHighlight_CircleParent);
  engine::Visit(v, "hintHighlight_Ok", hintHighlight_Ok);
  engine::Visit(v, "hintHighlight_Text", hintHighlight_Text);
  engine::Visit(v, "circleTex", circleTex);
  engine::VisitEnumName(v, "TestState", TestState, kStateNames);
}

// ---------------------------------------------------------------------------------------------------------
// Set-up and the frame

void VantorManager::Start() {
  // A scene with the UI alone: nobody else will set the manager up.
  if (GameState::Instance()) return;
  Init();
  Log::Warning("Couldn't find game instance, so loading strings.");
  // Loading after Init also fills the Localizer labels that are already listening, since their
  // callbacks refresh them when the table loads.
  StringManager::LoadStrings(SystemLanguage::English);
}

void VantorManager::Init() {
  // A repeated call ends here, so screens opened since the first one are not hidden again.
  if (initialized) return;
  StartRoutine("SetVantorInputs", SetVantorInputs());
  VantorLayerIndex = gameObject().layer();
  if (!screen_GameOver)
    if (SceneObject* o = FindActive("Screen_GameOver")) screen_GameOver = o->GetComponent<VantorScreen_GameOver>();
  activePanelRoot = screen_GameOver ? &screen_GameOver->gameObject() : nullptr;
  // All root screens start hidden.
  if (SceneObject* rootAnchor = FindActive("RootAnchor")) {
    // The visible screens are collected before the first is hidden, so nothing a screen does while
    // being hidden can disturb the walk over the children.
    std::vector<SceneObject*> shown;
    for (engine::Transform* c : rootAnchor->transform().children())
      if (c->gameObject().activeSelf()) shown.push_back(&c->gameObject());
    for (SceneObject* o : shown) o->SetActive(false);
  }
  mGame = GameState::Instance();
  if (!mGame) {
    // With no game, TestState supplies the state and the launch screen is started from here. This
    // has to follow the hiding above, or whatever the state's events show would be hidden again.
    NotifyStateChange(TestState);
    if (VantorScreen_Launch* launch = screen_Launch.Get()) launch->DoStartupInit();
  }
  sceneUICamera = gameObject().GetComponentInParent<UICamera>();
  // Selection changes reported by the UI camera arrive in NotifyVantorChangedSelection, which
  // keeps controllerSelectedObject up to date.
  UICamera::onSelectionChanged = &VantorManager::NotifyVantorChangedSelection;
  initialized = true;
  UICamera::SetAxisFunction(&VantorManager::GetAxis);
}

void VantorManager::Update() {
  if (!initialized) return;
  // Without a game, editing TestState while running moves the UI to that state in the next frame.
  if (!mGame && mCurrentState != TestState) NotifyStateChange(TestState);

  const int w = engine::Screen::width(), h = engine::Screen::height();
  // A change of either dimension, such as 1920x1080 becoming 1080x1920, sends one broadcast,
  // because the new size is stored right after it.
  if (w != mLastScreenWidth || h != mLastScreenHeight) {
    gameObject().BroadcastMessage("NotifyResolutionChange", false);
    mLastScreenWidth = w;
    mLastScreenHeight = h;
  }

  // Nothing stays selected while a standard dialog is up. The control is remembered first, so
  // controller mode can return to it later.
  if (standardDialogActive && SelectedObject()) {
    Log::Warning("Standard dialog activated. This should be handled better.");
    lastKeyboardSelectedObject = SelectedObject();
    SetSelectedObject(nullptr);
  }

  // In a development build without a game, releasing H tries out the highlight on the objectives
  // panel; without that panel the overlay shows with no target.
  if (engine::Application::isDevelopmentBuild() && !GameState::Instance() &&
      engine::Input::GetKeyUp(engine::KeyCode::H)) {
    SceneObject* target = screen_Objectives ? screen_Objectives->objectivesCenterObj.Get() : nullptr;
    DoScreenHighlight(target, "Test Hint!", true, 0.6f);
  }

  // A null selection leaves the older value alone, so this holds the last control that was
  // selected and visible.
  if (SceneObject* sel = SelectedObject()) lastKeyboardSelectedObject = sel;
  CheckForControllerMode();
}

// ---------------------------------------------------------------------------------------------------------
// Game state

void VantorManager::NotifyStateChange(CurrentGameState newState) {
  // An unchanged state is not filtered out: going from GS_Playing to GS_Playing without a game
  // fires GameHud_Deactivate and then GameHud_Activate.
  const CurrentGameState oldState = mCurrentState;
  mCurrentState = newState;
  // Only the end-of-run screen is put in activePanelRoot here, so this hides that screen at every
  // state change, the one into GS_GameOver included. Any event that shows it must come later.
  if (SceneObject* panel = activePanelRoot.Get()) panel->SetActive(false);

  if (newState == GS_GameOver) {
    activePanelRoot = screen_GameOver ? &screen_GameOver->gameObject() : nullptr;
    // With a game, the craft fires it at the end of its game-over camera sequence.
    if (!mGame) ActivateCodeEvent("DeathScreen_Activate");
  }

  if (oldState == GS_GameOver) {
    ActivateCodeEvent("DeathScreen_Deactivate");
  } else if (oldState == GS_Playing) {
    ActivateCodeEvent("GameHud_Deactivate");
  } else if (oldState == GS_LaunchScreen) {
    ActivateCodeEvent("DeactivateLaunchScreen");
  }

  // With a game, the craft shows the HUD once the run is under way.
  if (newState == GS_Playing && !GameState::Instance()) ActivateCodeEvent("GameHud_Activate");

  if (newState == GS_LaunchScreen) {
    ActivateCodeEvent("ActivateLaunchScreen");
    // The screen to reopen on the way back to the menu. It is used once and cleared below, so a
    // later return does not open it again. The worlds screen goes through its own EnableScreen,
    // other screens are just activated.
    if (SceneObject* back = returnToMenuActiveScreen.Get()) {
      if (screen_Worlds && back == &screen_Worlds->gameObject()) {
        screen_Worlds->EnableScreen();
      } else {
        back->SetActive(true);
      }
    }
    returnToMenuActiveScreen = nullptr;
  }
}

void VantorManager::ForceGotoRootLaunchScreen() {
  VantorScreen_Base* launch = screen_Launch.Get();
  // Hides screens from the top down: with launch, options and a dialog on the stack, the dialog
  // and options go and launch stays.
  while (!screenStack.empty() && TopMostScreen() != launch) {
    VantorScreen_Base* top = screenStack.back().Get();
    if (top) top->gameObject().SetActive(false);
    // Hiding may already have taken it off the stack through its own exit.
    if (!screenStack.empty() && screenStack.back().Get() == top) screenStack.pop_back();
  }
  // Called directly because launch may have been on top already, in which case no stack change
  // would have told it.
  if (launch) launch->NotifyBecameTopmost();

  // These are hidden whether or not the stack held them, and their default selection is reset even
  // if they were hidden before.
  VantorScreen_Base* others[] = {screen_Player.Get(), screen_Options.Get(), screen_Leaderboards.Get(),
                                 screen_Worlds.Get(), screen_GameOver.Get()};
  for (VantorScreen_Base* s : others) {
    if (!s) continue;
    s->gameObject().SetActive(false);
    s->ResetDefaultSelection();
  }

  SceneObject* def = launch ? launch->GetDefaultSelectedButton() : nullptr;
  SetSelectedObject(def);
  // Under the touch scheme SetSelectedObject returns early, so there this names the candidate and
  // not an actual selection.
  if (def) Log::Info("ForceGotoRootLaunchScreen selected " + def->name());
}

// ---------------------------------------------------------------------------------------------------------
// The screen stack

VantorScreen_Base* VantorManager::TopMostScreen() {
  // Null for an empty stack, and also when the top entry's screen is gone, so callers have to
  // check the result either way.
  return screenStack.empty() ? nullptr : screenStack.back().Get();
}

void VantorManager::NotifyScreenActivated(VantorScreen_Base* screen, bool activated) {
  // Keeping the objectives panel out means that opening it neither records a selection nor changes
  // which screen is topmost.
  if (!screen || dynamic_cast<VantorScreen_ObjectivesPanel*>(screen)) return;
  if (activated) {
    // The covered screen records the selection before the push; afterwards TopMostScreen() would
    // already be the new screen.
    if (!screenStack.empty())
      if (VantorScreen_Base* top = TopMostScreen()) top->RecordSelectedObject(SelectedObject());
    screenStack.emplace_back(screen);
    screen->NotifyBecameTopmost();
  } else {
    // Pops the closing screen along with entries that are gone or hidden, and stops at the first
    // other screen still active. With launch, a hidden options screen and a closing dialog, the
    // dialog and options are popped and launch remains. A screen closed beneath an active one
    // keeps its entry until the screens above it have closed.
    while (!screenStack.empty()) {
      VantorScreen_Base* top = screenStack.back().Get();
      if (top && top != screen && top->gameObject().activeInHierarchy()) break;
      screenStack.pop_back();
      if (!screenStack.empty()) {
        VantorScreen_Base* next = screenStack.back().Get();
        // A hidden screen is not told, since the next pass pops it.
        if (next && next->gameObject().activeInHierarchy()) next->NotifyBecameTopmost();
      }
    }
  }
  // Both opening and closing lead to a refresh, but only through a manager that is active.
  if (VantorManager* m = Existing(); m && m->gameObject().activeInHierarchy())
    m->StartRoutine("DelayedRefreshWidgets", m->DelayedRefreshWidgets());
}

engine::Routine VantorManager::DelayedRefreshWidgets() {
  co_await engine::WaitForNextFrame{};
  // Gathered after the wait, so panels destroyed in the meantime are left out and new ones are
  // included.
  std::vector<engine::UIPanel*> panels;
  gameObject().GetComponentsInChildren(panels);
  for (engine::UIPanel* p : panels) p->Refresh();
}

// ---------------------------------------------------------------------------------------------------------
// Code events and labels

void VantorManager::ActivateCodeEvent(const std::string& name) {
  // The UI is split over several files and each may hang its own tweens on one event (the pause shows the HUD's
  // panel and the end-of-run screen's objectives): every active root of that name hears it. An event object
  // below a root is found as before. A receiver is required: one without is a scene error worth seeing.
  engine::World* w = engine::World::TryGet();
  if (!w || name.empty()) return;
  bool sent = false;
  // A receiver may load or move objects; the roots are read by index for that reason.
  for (size_t i = 0; i < w->roots().size(); ++i) {
    SceneObject* r = w->roots()[i];
    if (r && r->name() == name && r->activeInHierarchy()) {
      r->SendMessage("OnClick", true);
      sent = true;
    }
  }
  // The search below the roots runs only when no root matched, so a nested object sharing a root's
  // name does not hear the event as well.
  if (!sent)
    if (SceneObject* o = FindActive(name)) o->SendMessage("OnClick", true);
}

void VantorManager::UpdateLabel(const std::string& widgetName, const std::string& text) {
  SceneObject* o = FindActive(widgetName);
  if (!o) {
    Log::Warning("VantorManager.UpdateLabel couldn't find: " + widgetName);
    return;
  }
  // A missing object is logged above, while an object without a label is passed over silently.
  if (engine::UILabel* label = o->GetComponentInChildren<engine::UILabel>()) label->SetText(text);
}

void VantorManager::DeleteAllChildren(SceneObject* parent) {
  if (!parent) return;
  engine::Transform& t = parent->transform();
  // Runs backwards because destroying a child at once may shift the later ones: three children go
  // in the order 2, 1, 0.
  for (int i = t.childCount() - 1; i >= 0; --i) engine::DestroyImmediate(&t.GetChild(i)->gameObject());
  t.DetachChildren();
}

// ---------------------------------------------------------------------------------------------------------
// UI input

void VantorManager::DisableInputForTime(float seconds) {
  // An inactive manager (a scene being torn down) could not switch the input on again.
  if (!gameObject().activeInHierarchy()) return;
  // A new call replaces the running pause instead of adding to it: 0.5 seconds requested 0.3
  // seconds into a 1 second pause brings input back at 0.8. The stopped routine never reaches its
  // own switch-on, so a new one has to start right away.
  StopRoutine("DebounceInput");
  StartRoutine("DebounceInput", DebounceInput(seconds));
}

engine::Routine VantorManager::DebounceInput(float seconds) {
  // With zero seconds the loop below does not wait at all, and input is on again within the same
  // step.
  UIInput::SetDisabled(true);
  // Real time: the pause runs out while the game is paused too.
  const float start = UICamera::RealTime();
  while (UICamera::RealTime() - start < seconds) co_await engine::WaitForNextFrame{};
  UIInput::SetDisabled(false);
}

// Runs the same routine as Init, so the submit keys change a frame later and not by the time this
// returns.
void VantorManager::SetVantorKeyInputs() { StartRoutine("SetVantorInputs", SetVantorInputs()); }

engine::Routine VantorManager::SetVantorInputs() {
  // Init starts this routine before it sets sceneUICamera; after one frame the field is filled.
  // The parent search covers a camera that is still unset.
  co_await engine::WaitForNextFrame{};
  UICamera* cam = sceneUICamera ? sceneUICamera.Get() : gameObject().GetComponentInParent<UICamera>();
  if (!cam) co_return;
  const engine::InputMap& map = engine::InputMap::Get();
  // Without a MenuAction entry the camera keeps the submit keys it already has.
  if (!map.IsButtonDefined("MenuAction")) co_return;
  auto key = [&](int slot) {
    auto k = engine::KeyCodeFromName(map.GetText("MenuAction", slot));
    return k ? *k : engine::KeyCode::None;
  };
  // Slots 1 and 2 supply the two submit keys. A text that names no key gives None, which replaces
  // the previous key.
  cam->submitKey0 = key(1);
  cam->submitKey1 = key(2);
}

// Init hands this to the UI camera, so menus read the same axes that CheckForControllerMode
// watches.
float VantorManager::GetAxis(const std::string& name) { return VKAInput::GetAxis(name); }

// ---------------------------------------------------------------------------------------------------------
// Selection and navigation

SceneObject* VantorManager::SelectedObject() {
  // A control hidden since it was selected (the terms panel's Accept, a closed dialog's button) is no
  // selection: counting it would keep controller mode from choosing a control the player can see.
  SceneObject* o = controllerSelectedObject.Get();
  return o && o->activeInHierarchy() ? o : nullptr;
}

void VantorManager::SetSelectedObject(SceneObject* target) {
  // Touch shows no selection.
  if (target && UICamera::currentScheme() == UIControlScheme::Touch) return;
  // controllerSelectedObject is not written here; it follows through the camera's selection
  // callback. Null passes the check above under any scheme, so a selection can be cleared under
  // touch too.
  UICamera::SetSelectedObject(target);
}

void VantorManager::NotifyVantorChangedSelection(SceneObject* selection) {
  // A control without key navigation could not be left with the stick or keys, so it counts as no
  // selection.
  if (selection && !selection->GetComponent<engine::UIKeyNavigation>()) selection = nullptr;
  controllerSelectedObject = selection;
}

// Keeps controller mode from returning to a control behind the topmost screen. With an empty stack
// nothing qualifies.
bool VantorManager::BelowTopmostScreen(SceneObject* o) const {
  VantorScreen_Base* top = TopMostScreen();
  if (!top) return false;
  if (IsBelow(o, &top->gameObject())) return true;
  // The objectives panel shows over the end-of-run screen without being on the stack.
  return screen_Objectives && o == screen_Objectives->configureShipBtn.Get() && screen_GameOver &&
         top == screen_GameOver.Get();
}

void VantorManager::SetControllerModeEnabled(bool enabled) {
  const bool isController = UICamera::currentScheme() == UIControlScheme::Controller;
  // Returns when nothing would change: off while already off, or on with a visible selection.
  // Controller mode without a selection continues, so that a control gets chosen.
  if (isController == enabled && (!enabled || SelectedObject())) return;
  // Release builds hide the pointer in controller mode; development builds leave it alone.
  if (cursorFollowsControllerMode) engine::Input::SetCursorVisible(!enabled);
  if (!enabled) {
    SetSelectedObject(nullptr);
    return;
  }
  // Has to come before any selecting, because SetSelectedObject refuses a target while the scheme
  // is still touch.
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  SceneObject* last = lastKeyboardSelectedObject.Get();
  // The remembered control is reused only if it is visible and belongs to the topmost screen;
  // otherwise that screen picks one itself.
  if (last && last->activeInHierarchy() && BelowTopmostScreen(last)) {
    SetSelectedObject(last);
    return;
  }
  DoAutoSelect();
}

void VantorManager::CheckForControllerMode() {
  const float x = VKAInput::GetAxis("Horiz"), y = VKAInput::GetAxis("Vert");
  // Any change counts, even a stick going from 0.4 back to 0, while one held at exactly the same
  // values does not switch the mode on.
  if (x == lastRecordedXAxis && y == lastRecordedYAxis) return;
  lastRecordedXAxis = x;
  lastRecordedYAxis = y;
  SetControllerModeEnabled(true);
}

void VantorManager::DoAutoSelect() {
  if (VantorScreen_Base* top = TopMostScreen()) top->DoAutoSelectObject();
}

void VantorManager::PushSelectedObject() {
  SceneObject* o = SelectedObject();
  if (!o) o = lastKeyboardSelectedObject.Get();
  // SelectedObject() filters out hidden controls, but the remembered one may have been hidden
  // since. A null is pushed too; PopSelectedObject discards it and goes on to the older entries.
  if (o && !o->activeInHierarchy()) o = nullptr;
  Log::Info(std::string("Push selected object ") + (o ? o->name() : "null"));
  selectionStack.emplace_back(o);
}

void VantorManager::PopSelectedObject() {
  VantorManager* m = Existing();
  // Without an active manager the stack stays as it is, so its entries are still there for a later
  // call.
  if (!m || !m->gameObject().activeInHierarchy()) return;
  // Entries hidden or destroyed since their push are dropped: with a visible Play below a hidden
  // Back, Back is discarded and Play selected. If none is usable, the topmost screen chooses.
  while (!selectionStack.empty()) {
    SceneObject* o = selectionStack.back().Get();
    selectionStack.pop_back();
    if (o && o->activeInHierarchy()) {
      SetSelectedObject(o);
      return;
    }
  }
  m->DoAutoSelect();
}

void VantorManager::LockSelectionToButton(SceneObject* button) {
  engine::UIKeyNavigation* nav = button ? button->GetComponent<engine::UIKeyNavigation>() : nullptr;
  if (!nav) return;
  // Saved as left, right, up, down, the order UnlockButtonSelection reads them in. Unlock before
  // locking again, because a second lock overwrites these four links.
  lockedButtonKeyDirections = {nav->onLeft, nav->onRight, nav->onUp, nav->onDown};
  // Empty links stop keys and stick from leaving the button; the disabled colliders below do the
  // same for the pointer.
  nav->onLeft = nav->onRight = nav->onUp = nav->onDown = nullptr;
  lockedButtonSelection = button;
  SetSelectedObject(button);
  std::vector<engine::UIButton*> buttons;
  gameObject().GetComponentsInChildren(buttons);
  for (engine::UIButton* b : buttons) {
    if (&b->gameObject() == button) continue;
    engine::Collider* c = b->gameObject().GetComponent<engine::Collider>();
    // Only colliders that were on are recorded, so unlocking does not enable one that was off
    // before the lock.
    if (c && c->enabled()) {
      c->SetEnabled(false);
      lockedButtonTempDisabledColliders.emplace_back(c);
    }
  }
}

void VantorManager::UnlockButtonSelection() {
  SceneObject* button = lockedButtonSelection.Get();
  if (!button && lockedButtonTempDisabledColliders.empty()) return;
  if (button)
    if (engine::UIKeyNavigation* nav = button->GetComponent<engine::UIKeyNavigation>()) {
      nav->onLeft = lockedButtonKeyDirections[0];
      nav->onRight = lockedButtonKeyDirections[1];
      nav->onUp = lockedButtonKeyDirections[2];
      nav->onDown = lockedButtonKeyDirections[3];
    }
  lockedButtonSelection = nullptr;
  // Even when the locked button has gone meanwhile: the other buttons must not stay untouchable.
  for (const auto& c : lockedButtonTempDisabledColliders)
    if (c) c->SetEnabled(true);
  lockedButtonTempDisabledColliders.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Dialogs

void VantorManager::Dialog(const std::string& title, const std::string& message, DialogType type,
                           GenericDialogMessage onOK, GenericDialogMessage onCancel, GenericDialogMessage onNo) {
  if (!dialogScreen) {
    Log::Error("VantorManager.Dialog: no dialogScreen is set in the scene; can't show \"" + title + "\".");
    // None of the callbacks runs in this case, so a caller must not count on getting an answer.
    return;
  }
  dialogScreen->DoDialog(title, message, type, std::move(onOK), std::move(onCancel), std::move(onNo));
}

void VantorManager::DialogWithInput(const std::string& title, const std::string& prompt, bool showOK, bool showCancel,
                                    StringDialogMessageValidate onOK, GenericDialogMessage onCancel) {
  if (!dialogScreen) {
    Log::Error("VantorManager.DialogWithInput: no dialogScreen is set in the scene; can't show \"" + title + "\".");
    return;
  }
  dialogScreen->DoDialogWithInput(title, prompt, showOK, showCancel, std::move(onOK), std::move(onCancel));
}

void VantorManager::DialogClose() {
  // Closes more than DialogIsActive counts: the login and options screens go as well.
  if (dialogScreen) dialogScreen->gameObject().SetActive(false);
  if (ratingDialogScreen) ratingDialogScreen->gameObject().SetActive(false);
  if (loginScreen) loginScreen->gameObject().SetActive(false);
  if (screen_Options) screen_Options->gameObject().SetActive(false);
}

bool VantorManager::DialogIsActive() const {
  return (dialogScreen && dialogScreen->gameObject().activeInHierarchy()) ||
         (ratingDialogScreen && ratingDialogScreen->gameObject().activeInHierarchy());
}

bool VantorManager::DrawingDialog() {
  VantorManager* m = Existing();
  if (!m) {
    Log::Error("Couldn't find Vantor Instance!");
    return false;
  }
  // The rating dialog is left out, so with only that one open this is false while DialogIsActive
  // is true.
  return m->dialogScreen && m->dialogScreen->gameObject().activeInHierarchy();
}

void VantorManager::RatingDialog(const std::string& title, float startValue, float minValue, float maxValue, int steps,
                                 GenericRatingDialogMessage onOK, GenericDialogMessage onCancel) {
  if (!ratingDialogScreen) {
    Log::Error("VantorManager.RatingDialog: no ratingDialogScreen is set in the scene; can't show \"" + title + "\".");
    return;
  }
  ratingDialogScreen->DoDialog(title, startValue, minValue, maxValue, steps, std::move(onOK), std::move(onCancel));
}

void VantorManager::ActivateStandardUIDialog() {
  // Drops an action press still waiting in the HUD, so it is not left pending beneath the dialog.
  if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->bPendingActionPress = false;
  // Saved before the event and the flag: the event's receivers may change the selection, and once
  // the flag is set Update clears it.
  PushSelectedObject();
  ActivateCodeEvent("ActivateStandardDialog");
  standardDialogActive = true;
}

void VantorManager::DeactivateStandardUIDialog() {
  PopSelectedObject();
  ActivateCodeEvent("DeactivateStandardDialog");
  // Cleared within the same call that restores the selection, so the next Update does not take
  // that selection away again.
  standardDialogActive = false;
}

void VantorManager::DoScreenHighlight(SceneObject* target, const std::string& text, bool showOKButton,
                                      float circleSize) {
  SceneObject* overlay = hintHighlight_Parent.Get();
  if (!overlay) {
    Log::Error("VantorManager.DoScreenHighlight: no hintHighlight_Parent is set in the scene.");
    return;
  }
  overlay->SetActive(true);
  // Passing false makes a receiver optional here, unlike the events sent by ActivateCodeEvent.
  overlay->SendMessage("OnClick", false);
  if (SceneObject* ok = hintHighlight_Ok.Get())
    if (auto* b = ok->GetComponent<engine::UIButton>())
      engine::UIDelegates::Set(b->onClick, engine::UIDelegate(this, "OnClickHintOK",
                                                              [this](SceneObject* s) { OnClickHintOK(s); }));
  // The target's position is converted into the overlay's space and flattened to z 0, which fits
  // only if the circle's parent shares that space. Without a target the circle stays where it last
  // was.
  if (SceneObject* circle = hintHighlight_CircleParent.Get(); circle && target) {
    engine::Vector3 p = overlay->transform().InverseTransformPoint(target->transform().position());
    p.z = 0;
    circle->transform().SetLocalPosition(p);
  }
  isShowingHighlight = true;
  if (engine::UITexture* tex = circleTex.Get()) {
    // A square window onto the circle texture, centred, so the circle stays on the target.
    const float s = 1.0f / (circleSize * 0.25f);
    // For circleSize 0.6, s is 1 / 0.15, about 6.67, and the window starts near -2.83, so the
    // texture covers about 15 percent of the widget's width. At 4, s is 1 and the texture fills
    // it. The size is a divisor, so it must be above zero.
    tex->SetUVRect(engine::Rect{0.5f - s / 2, 0.5f - s / 2, s, s});
    // The window reaches past the texture's edges; clamped, the circle shows once rather than tiled.
    if (const auto& t = tex->texture()) t->SetWrapMode(engine::TextureWrapMode::Clamp);
  }
  if (SceneObject* scale = hintHighlight_Scale.Get()) scale->transform().SetLocalScale({4, 4, 1});
  // Shown before it is selected below, since SelectedObject() treats a hidden control as no
  // selection.
  if (SceneObject* ok = hintHighlight_Ok.Get()) ok->SetActive(showOKButton);
  if (engine::UILabel* label = hintHighlight_Text.Get()) label->SetText(text);
  if (showOKButton) SetSelectedObject(hintHighlight_Ok.Get());
}

void VantorManager::EndScreenHighlight() {
  if (SceneObject* overlay = hintHighlight_Parent.Get()) overlay->SetActive(false);
  isShowingHighlight = false;
  // Sends the closing event alone: unlike DeactivateStandardUIDialog, this pops no saved selection
  // and leaves standardDialogActive as it is.
  ActivateCodeEvent("DeactivateStandardDialog");
}

void VantorManager::OnClickHintOK(SceneObject*) { EndScreenHighlight(); }

void VantorManager::ShareDialog(const std::string&, const std::string&, std::shared_ptr<engine::Texture>,
                                GenericDialogMessage, GenericDialogMessage) {}

// ---------------------------------------------------------------------------------------------------------
// Small services

void VantorManager::OnPlayerPanelExit() { gameObject().BroadcastMessage("OnPlayerPanelDismissed", false); }

void VantorManager::OnLeaderboards_Dismissed() {
  if (SceneObject* o = LeaderboardScreen.Get()) o->SetActive(false);
}

void VantorManager::UserWorldMsg_Activate(const std::string& worldName, const std::optional<std::string>& authorName) {
  if (engine::UILabel* name = userWorldMsg_WorldName.Get()) name->SetText(worldName);
  if (engine::UILabel* author = userWorldMsg_Author.Get()) {
    // No value hides the author label, while an empty string still shows it with empty text.
    if (authorName) {
      author->gameObject().SetActive(true);
      author->SetText(*authorName);
    } else {
      author->gameObject().SetActive(false);
    }
  }
  // Sent last, so the texts are in place before the event's receivers show the message.
  ActivateCodeEvent("UserWorldMsg_Activate");
}

void VantorManager::UserWorldMsg_Deactivate() { ActivateCodeEvent("UserWorldMsg_Deactivate"); }
