// The screen manager: the one component that every menu, the HUD, the dialogs, the save store, the platform
// code and the editor reach through VantorManager::Instance(). It sits on the scene object "VantorCamera"
// next to the UI camera and
//   - keeps the stack of open screens (a screen pushes itself when its object becomes active and leaves
//     with OnScreenExit), and remembers each screen's selection while another one covers it;
//   - turns every change of the game state into screen changes (NotifyStateChange);
//   - fires code events: ActivateCodeEvent("Pause_Activate") sends "OnClick" to the active object of that
//     name, on which the scene hangs the tweens that show and hide panels;
//   - switches the UI input off for a moment when a screen opens (0.4 s) or is left (0.25 s), on real time;
//   - opens the standard dialogs (Dialog, DialogWithInput, RatingDialog), the standard dialog overlay and
//     the hint highlight;
//   - owns the UI selection for controller and keyboard navigation (SetSelectedObject, the selection
//     stack, the selection lock and controller mode).
//
// Without a game in the scene (a scene with the UI alone) it runs by itself: it sets itself up, loads the
// English strings, shows TestState and starts the launch screen.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CurrentGameState.h"
#include "engine/io/Application.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UITexture.h"
#include "ui/DialogType.h"
#include "ui/VantorScreen_Base.h"
#include "ui/VantorScreen_GameHud.h"
#include "ui/VantorScreen_GameOver.h"
#include "ui/VantorScreen_GenericDialog.h"
#include "ui/VantorScreen_Launch.h"
#include "ui/VantorScreen_Levelup.h"
#include "ui/VantorScreen_Login.h"
#include "ui/VantorScreen_ObjectivesPanel.h"
#include "ui/VantorScreen_Options.h"
#include "ui/VantorScreen_RatingDialog.h"
#include "ui/VantorScreen_RelayInvite.h"
#include "ui/VantorScreen_ShareDialogSteam.h"
#include "ui/VantorScreen_Worlds.h"

class GameState;

class VantorManager : public engine::Component {
  ENGINE_COMPONENT(VantorManager)
  VantorManager() = default;
  VantorManager(const VantorManager&) = default;
  ~VantorManager() override;

  // The one screen manager: the component on the scene object "VantorCamera", found on first use and kept
  // until it is destroyed. Null, with an error, in a scene without one.
  static VantorManager* Instance();
  // The same without the error: for code that may run in a scene without screens (or while one is torn down).
  static VantorManager* InstanceOrNull();

  // --- Screens (set in the scene) --------------------------------------------------------------------------
  engine::Ref<VantorScreen_Launch> screen_Launch;
  engine::Ref<VantorScreen_Worlds> screen_Worlds;
  engine::Ref<VantorScreen_Options> screen_Options;
  engine::Ref<VantorScreen_Base> screen_Leaderboards;
  engine::Ref<VantorScreen_Base> screen_Store;
  engine::Ref<VantorScreen_Base> screen_BuyDialog;
  engine::Ref<VantorScreen_Base> screen_Player;
  // Taken from the scene object "Screen_GameOver" at set-up when unset.
  engine::Ref<VantorScreen_GameOver> screen_GameOver;
  // Never enters the screen stack.
  engine::Ref<VantorScreen_ObjectivesPanel> screen_Objectives;
  engine::Ref<VantorScreen_Levelup> screen_Levelup;
  engine::Ref<VantorScreen_GameHud> gameHUD;
  engine::Ref<VantorScreen_RelayInvite> screen_Invite;
  engine::Ref<VantorScreen_GenericDialog> dialogScreen;
  engine::Ref<VantorScreen_RatingDialog> ratingDialogScreen;
  engine::Ref<VantorScreen_Login> loginScreen;
  engine::Ref<VantorScreen_ShareDialogSteam> shareDialogScreen;
  engine::Ref<engine::SceneObject> mShipPreviewRoot;
  // Hidden by OnLeaderboards_Dismissed.
  engine::Ref<engine::SceneObject> LeaderboardScreen;
  // The user-world banner.
  engine::Ref<engine::UILabel> userWorldMsg_WorldName;
  engine::Ref<engine::UILabel> userWorldMsg_Author;
  // The hint highlight: the whole overlay, the part scaled when a hint opens, the part moved onto the
  // target, its OK button, its text and the circle texture.
  engine::Ref<engine::SceneObject> hintHighlight_Parent;
  engine::Ref<engine::SceneObject> hintHighlight_Scale;
  engine::Ref<engine::SceneObject> hintHighlight_CircleParent;
  engine::Ref<engine::SceneObject> hintHighlight_Ok;
  engine::Ref<engine::UILabel> hintHighlight_Text;
  engine::Ref<engine::UITexture> circleTex;

  // --- State ---------------------------------------------------------------------------------------------
  // The game bound at set-up; stays empty in a scene with the UI alone.
  engine::Ref<GameState> mGame;
  CurrentGameState mCurrentState = GS_Unititialized;
  // Shown when no game is bound (set in the scene).
  CurrentGameState TestState = GS_Unititialized;
  // The end-of-run screen's object; hidden at every state change.
  engine::Ref<engine::SceneObject> activePanelRoot;
  engine::Ref<engine::UICamera> sceneUICamera;
  bool initialized = false;
  int mLastScreenWidth = 0, mLastScreenHeight = 0;
  // The menu axes "Horiz" and "Vert" at their last change.
  float lastRecordedXAxis = 0, lastRecordedYAxis = 0;
  engine::Ref<engine::SceneObject> lockedButtonSelection;
  // Left, right, up, down.
  std::array<engine::Ref<engine::SceneObject>, 4> lockedButtonKeyDirections;
  std::vector<engine::Ref<engine::Collider>> lockedButtonTempDisabledColliders;
  // Controller mode hides the pointer cursor in release builds only; tests turn it on to check it.
  bool cursorFollowsControllerMode = !engine::Application::isDevelopmentBuild();

  // --- Shared by the whole program ----------------------------------------------------------------------
  // Bottom first.
  static inline std::vector<engine::Ref<VantorScreen_Base>> screenStack;
  static inline std::vector<engine::Ref<engine::SceneObject>> selectionStack;
  static inline bool standardDialogActive = false;
  static inline bool isShowingHighlight = false;
  static inline engine::Ref<engine::SceneObject> lastKeyboardSelectedObject;
  static inline engine::Ref<engine::SceneObject> controllerSelectedObject;
  // The screen the menu comes back to when the game returns to the launch state.
  static inline engine::Ref<engine::SceneObject> returnToMenuActiveScreen;
  static inline int VantorLayerIndex = 0;
  // Back to the state of a fresh program (tests run many programs in one process).
  static void ResetProcessState();

  // --- Set-up and game state -----------------------------------------------------------------------------
  // Once; a second call does nothing.
  void Init();
  void NotifyStateChange(CurrentGameState newState);
  // Hides every screen above the launch screen and the other main screens, and selects the launch
  // screen's default control.
  void ForceGotoRootLaunchScreen();

  // --- Screen stack --------------------------------------------------------------------------------------
  static void NotifyScreenActivated(VantorScreen_Base* screen, bool activated);
  static VantorScreen_Base* TopMostScreen();

  // --- Code events and labels ----------------------------------------------------------------------------
  static void ActivateCodeEvent(const std::string& name);
  // Sets the first label on or below the active object of that name.
  static void UpdateLabel(const std::string& widgetName, const std::string& text);
  // Destroys every child now, so the child count is 0 when it returns.
  static void DeleteAllChildren(engine::SceneObject* parent);

  // --- UI input ------------------------------------------------------------------------------------------
  // Switches the UI input off for that many seconds of real time; a later call replaces an earlier one.
  void DisableInputForTime(float seconds);
  void SetVantorKeyInputs();
  // The axis function handed to the UI toolkit.
  static float GetAxis(const std::string& name);

  // --- Selection and navigation --------------------------------------------------------------------------
  static engine::SceneObject* SelectedObject();
  // Under the touch scheme a request to select is ignored; clearing is carried out.
  static void SetSelectedObject(engine::SceneObject* target);
  void SetControllerModeEnabled(bool enabled);
  void DoAutoSelect();
  static void PushSelectedObject();
  static void PopSelectedObject();
  void LockSelectionToButton(engine::SceneObject* button);
  void UnlockButtonSelection();

  // --- Dialogs -------------------------------------------------------------------------------------------
  void Dialog(const std::string& title, const std::string& message, DialogType type,
              GenericDialogMessage onOK = nullptr, GenericDialogMessage onCancel = nullptr,
              GenericDialogMessage onNo = nullptr);
  void DialogWithInput(const std::string& title, const std::string& prompt, bool showOK, bool showCancel,
                       StringDialogMessageValidate onOK, GenericDialogMessage onCancel = nullptr);
  // Hides the generic, rating and login dialogs and the options screen; calls no callback.
  void DialogClose();
  bool DialogIsActive() const;
  static bool DrawingDialog();
  void RatingDialog(const std::string& title, float startValue, float minValue, float maxValue, int steps,
                    GenericRatingDialogMessage onOK, GenericDialogMessage onCancel = nullptr);
  static void ActivateStandardUIDialog();
  static void DeactivateStandardUIDialog();
  static bool IsStandardDialogActive() { return standardDialogActive; }
  void DoScreenHighlight(engine::SceneObject* target, const std::string& text, bool showOKButton, float circleSize);
  void EndScreenHighlight();
  void OnClickHintOK(engine::SceneObject* clicked);
  // Nothing shares worlds here; kept so callers have one place to ask.
  void ShareDialog(const std::string& title, const std::string& inputText, std::shared_ptr<engine::Texture> texture,
                   GenericDialogMessage onShare, GenericDialogMessage onCancel);

  // --- Small services ------------------------------------------------------------------------------------
  // Tells the end-of-run screen and the objectives panel that the player screen closed.
  void OnPlayerPanelExit();
  void OnLeaderboards_Dismissed();
  // Shows the user-world banner; an author (an empty one included) shows the author line, none hides it.
  void UserWorldMsg_Activate(const std::string& worldName, const std::optional<std::string>& authorName);
  void UserWorldMsg_Deactivate();

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

private:
  engine::Routine SetVantorInputs();
  engine::Routine DebounceInput(float seconds);
  engine::Routine DelayedRefreshWidgets();
  static void NotifyVantorChangedSelection(engine::SceneObject* selection);
  void CheckForControllerMode();
  bool BelowTopmostScreen(engine::SceneObject* o) const;
};
