/*
 * Runs the main menu from the loading splash to quitting. DoStartupInit shows the screen and
 * starts the splash, which switches UI input off; FadeOutSplashScreen switches it on again and
 * puts up the terms panel if the terms have not been accepted. When sign-in settles, LoginFinished
 * rebuilds the menu rows and starts the dialogs that follow, on another component if this screen
 * is hidden. Menu rows and named messages lead to the click handlers, which start a game or open
 * other screens through VantorManager. Work that may finish later holds references that are tested
 * again before use, since screens can go away meanwhile.
 */
#include "ui/VantorScreen_Launch.h"

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/input/Input.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UILabel.h"
#include "progression/IPlatform.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"
#include "ui/Vantor_ListPopulator.h"
#include "ui/VelkoraHUD.h"

ENGINE_REGISTER_COMPONENT(VantorScreen_Launch)

using engine::Log;
using engine::SceneObject;

namespace {

// Saved as an integer: 1 means accepted, and a save without the key reads as 0.
constexpr const char* kAcceptedTermsKey = "acceptedTerms";

// The strings are the message names and stand apart from the method names: renaming a method here
// does not change the name a sender has to use.
const bool sMessages = [] {
  using L = VantorScreen_Launch;
  engine::Messages::Inherit<L, VantorScreen_Base>();
  engine::Messages::Register<L>("NotifyLoginChange", &L::NotifyLoginChange);
  engine::Messages::Register<L>("OnServerDateUpdated", &L::OnServerDateUpdated);
  engine::Messages::Register<L>("NotifyResolutionChange", &L::NotifyResolutionChange);
  engine::Messages::Register<L>("OnSplashScreenDone", &L::OnSplashScreenDone);
  engine::Messages::Register<L>("OnClickedPlayButton", &L::OnClickedPlayButton);
  engine::Messages::Register<L>("OnClickedPlayerShipButton", &L::OnClickedPlayerShipButton);
  engine::Messages::Register<L>("OnClickedStoreButton", &L::OnClickedStoreButton);
  engine::Messages::Register<L>("OnClickedOptionsButton", &L::OnClickedOptionsButton);
  engine::Messages::Register<L>("OnClickedEditorButton", &L::OnClickedEditorButton);
  engine::Messages::Register<L>("OnClickedUserWorldsButton", &L::OnClickedUserWorldsButton);
  engine::Messages::Register<L>("OnClickedQuitButton", &L::OnClickedQuitButton);
  engine::Messages::Register<L>("OnClickAcceptTerms", &L::OnClickAcceptTerms);
  engine::Messages::Register<L>("onClickTerms", &L::onClickTerms);
  engine::Messages::Register<L>("OnClickPrivacy", &L::OnClickPrivacy);
  engine::Messages::Register<L>("OpenDataPrivacyUrl", &L::OpenDataPrivacyUrl);
  engine::Messages::Register<L>("OnClickGameCenterButton", &L::OnClickGameCenterButton);
  engine::Messages::Register<L>("OnClick_VisitWorkshop", &L::OnClick_VisitWorkshop);
  return true;
}();

// Null when there is no manager, so callers test the result before using it.
VantorManager* Screens() { return VantorManager::InstanceOrNull(); }

// A key without a string gives empty text, so a dialog still opens, only with that part blank.
std::string Str(const char* key) { return StringManager::GetString(key, true).value_or(""); }

}  // namespace

// Covers the references and settings only; running state such as holdInputResetTime and
// initialized is not visited here.
void VantorScreen_Launch::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "engineLogo", engineLogo);
  engine::Visit(v, "splashScreen", splashScreen);
  engine::Visit(v, "splashScreenLabel", splashScreenLabel);
  engine::Visit(v, "modeList", modeList);
  engine::Visit(v, "modeListContainerGrid", modeListContainerGrid);
  engine::Visit(v, "privacyScreen", privacyScreen);
  engine::Visit(v, "privacy", privacy);
  engine::Visit(v, "terms", terms);
  engine::Visit(v, "datasettings", datasettings);
  engine::Visit(v, "acceptTerms", acceptTerms);
  engine::Visit(v, "statusLabel", statusLabel);
  engine::Visit(v, "gamerText", gamerText);
  engine::Visit(v, "gamerTextBtnKeys", gamerTextBtnKeys);
  engine::Visit(v, "makerWebHost", makerWebHost);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and the splash

void VantorScreen_Launch::DoStartupInit() {
  // Activated before the routine starts, because a hidden screen cannot run one; LoginFinished
  // works around the same limit.
  gameObject().SetActive(true);
  StartRoutine("DoSplashScreenSequence", DoSplashScreenSequence());
  UpdateMenuButtons();
}

// Leaves UI input disabled when it ends. FadeOutSplashScreen is the counterpart that enables it,
// so the menu does not respond until that has run.
engine::Routine VantorScreen_Launch::DoSplashScreenSequence() {
  if (SceneObject* logo = engineLogo.Get()) logo->SetActive(false);
  UIInput::SetDisabled(true);
  co_await engine::WaitForNextFrame{};
  if (SceneObject* splash = splashScreen.Get()) splash->SetActive(true);
  if (engine::UILabel* label = splashScreenLabel.Get()) label->SetText("Loading...");
}

// Has no end of its own and runs until FadeOutSplashScreen stops it by name. The dots go from 1 to
// 5, one step a second, and then start over: 5 % 5 + 1 is 1.
engine::Routine VantorScreen_Launch::AnimateLoadingLabel() {
  for (int dots = 1;; dots = dots % 5 + 1) {
    if (engine::UILabel* label = splashScreenLabel.Get())
      label->SetText("Loading" + std::string(static_cast<size_t>(dots), '.'));
    co_await engine::WaitForSeconds{1.0f};
  }
}

// Settles whether the terms panel shows before it enables input and asks for a selection. The
// order matters because GetDefaultSelectedButton picks Accept or the first menu row by whether the
// panel is visible at that moment.
void VantorScreen_Launch::FadeOutSplashScreen() {
  if (SceneObject* panel = privacyScreen.Get()) {
    panel->SetActive(false);
    // Anything but a stored 1 brings the panel up, so a fresh save asks too. The buttons are bound
    // only in this case, since otherwise the panel stays hidden.
    if (SaveGame::GetInt(kAcceptedTermsKey, 0) != 1) {
      panel->SetActive(true);
      auto bind = [this](const engine::Ref<engine::UIButton>& button, const char* name,
                         void (VantorScreen_Launch::*handler)(SceneObject*)) {
        engine::UIButton* b = button.Get();
        // A button missing from the scene costs only its own binding; the others are still bound.
        if (!b) {
          Log::Warning(std::string("Launch screen: the terms panel has no ") + name + " button");
          return;
        }
        // The delegate keeps a reference and tests it at the click, so a click that comes after
        // the screen is gone does nothing.
        engine::Ref<VantorScreen_Launch> self(this);
        engine::UIDelegates::Set(b->onClick, engine::UIDelegate(this, name, [self, handler](SceneObject* s) {
                                   if (VantorScreen_Launch* screen = self.Get()) (screen->*handler)(s);
                                 }));
      };
      bind(privacy, "privacy", &VantorScreen_Launch::OnClickPrivacy);
      bind(terms, "terms", &VantorScreen_Launch::onClickTerms);
      bind(datasettings, "datasettings", &VantorScreen_Launch::OpenDataPrivacyUrl);
      bind(acceptTerms, "acceptTerms", &VantorScreen_Launch::OnClickAcceptTerms);
    }
  }
  UpdateStatusMessage(0);
  // Without this the endless loading routine would go on rewriting the splash label.
  StopRoutine("AnimateLoadingLabel");
  if (engine::Application::isDevelopmentBuild()) Log::Info("Fading out splash screen..");
  UIInput::SetDisabled(false);
  VantorManager::ActivateCodeEvent("SplashScreen_Fade");
  if (VantorManager* screens = Screens()) screens->DoAutoSelect();
}

// Reached by message name. The reference is cleared along with the object, so later code finds no
// splash instead of a destroyed one.
void VantorScreen_Launch::OnSplashScreenDone() {
  if (SceneObject* splash = splashScreen.Get()) engine::Destroy(splash);
  splashScreen = nullptr;
  showingLaunchScreen = false;
}

// ---------------------------------------------------------------------------------------------------------
// Sign-in and the dialogs after it

void VantorScreen_Launch::LoginFinished() {
  UpdateMenuButtons();
  // Sign-in settles while the screen is still hidden at start-up; the dialogs after it must run all the
  // same, so a hidden screen lends the routine to the screen manager, or else to the game controller.
  engine::Component* owner = this;
  // If neither the manager nor the game controller can take the routine, the owner stays this
  // screen.
  if (!gameObject().activeInHierarchy()) {
    VantorManager* screens = Screens();
    if (screens && screens->gameObject().activeInHierarchy()) {
      owner = screens;
    } else if (GameState* game = GameState::Instance()) {
      owner = game;
    }
  }
  // Whoever runs it, the routine still works on this screen: it passes this to DecideNewsPanel and
  // calls CheckFileSaveReset on it. The screen therefore has to outlive it.
  owner->StartRoutine("PostLoginDialogs", PostLoginDialogs());
}

engine::Routine VantorScreen_Launch::PostLoginDialogs() {
  seam::ScreenOps::DecideNewsPanel(this, Platform::IsSignedIn() == true);
  Log::Info("Finished version check. Checking save file version...");
  engine::Routine check = CheckFileSaveReset();
  // Waits for the nested routine, so this one ends only after the player has closed the save reset
  // dialog, if there was one.
  co_await std::move(check);
}

engine::Routine VantorScreen_Launch::CheckFileSaveReset() {
  // Sign-in settles before the save is read, and only reading it tells whether it had to be reset: wait for
  // the game to adopt it, or the reset would never be reported.
  if (GameState* game = GameState::Instance()) {
    // The wait also ends when the game controller goes away; otherwise the routine would hang on a
    // save that nobody adopts any more.
    engine::Ref<GameState> g(game);
    auto adopted = engine::WaitUntil{[g] { return !g || g->saveAdopted(); }};
    co_await adopted;
  }
  // Means something only after the wait above. In the usual case, with no reset, the routine ends
  // here without a dialog.
  if (!SaveGame::saveVersionWasReset) co_return;
  VantorManager* screens = Screens();
  if (!screens) co_return;
  screens->Dialog(Str("promptHdr_SaveFileReset"), Str("promptMsg_SaveFileReset"), DialogType::OK);
  engine::Ref<VantorManager> manager(screens);
  // Holds the routine until the dialog has closed, or until the manager is gone.
  auto open = engine::WaitWhile{[manager] { return manager && manager->DialogIsActive(); }};
  co_await open;
}

// Does nothing without a game controller or a screen manager, or when checkedVersion is already
// set.
engine::Routine VantorScreen_Launch::CheckForNewVersion() {
  GameState* game = GameState::Instance();
  if (!game || checkedVersion) co_return;
  VantorManager* screens = Screens();
  if (!screens) co_return;
  screens->Dialog(Str("promptHdr_CheckUpdate"), Str("promptMsg_Wait"), DialogType::NO_BUTTONS);
  screens->DialogClose();
  if (game->bNewVersionAvailable) {
    // Built now and copied into the callback, so that opening the page does not depend on this
    // screen still being there when the player presses OK.
    const std::string page = makerWebHost + "/my-account";
    screens->Dialog(Str("promptHdr_Update"), Str("promptMsg_Update"), DialogType::OK_CANCEL,
                    [page] { VelkoraHUD::DoOpenURL(page); });
  }
  auto drawing = engine::WaitWhile{[] { return VantorManager::DrawingDialog(); }};
  co_await drawing;
}

// ---------------------------------------------------------------------------------------------------------
// Menu rows and the status line

void VantorScreen_Launch::UpdateMenuButtons() {
  // Pairs a string key with the handler its row calls. The array order is the order in which rows
  // are handed to the list.
  struct Row {
    const char* key;
    void (VantorScreen_Launch::*handler)(SceneObject*);
  };
  const Row rows[] = {{"menu_play", &VantorScreen_Launch::OnClickedPlayButton},
                      {"menu_ship", &VantorScreen_Launch::OnClickedPlayerShipButton},
                      {"menu_store", &VantorScreen_Launch::OnClickedStoreButton},
                      {"menu_options", &VantorScreen_Launch::OnClickedOptionsButton}};
  std::vector<ListRow> data;
  engine::Ref<VantorScreen_Launch> self(this);
  for (const Row& r : rows) {
    std::optional<std::string> name = StringManager::GetString(r.key, true);
    ListRow row;
    // A missing string leaves the row without a name entry, but the row is still added and still
    // clickable.
    if (name) row["buttonName"] = *name;
    // The closure copies this pointer and the reference to the screen; it must not refer to the
    // array, which is gone when this method returns while the rows live on.
    auto handler = r.handler;
    row["OnClick"] = ListRowClick([self, handler](SceneObject* clicked) {
      if (VantorScreen_Launch* screen = self.Get()) (screen->*handler)(clicked);
    });
    data.push_back(std::move(row));
  }

  Vantor_ListPopulator* list = modeList.Get();
  if (!list) {
    Log::Warning("Launch screen: no modeList set; the main menu has no rows");
    return;
  }
  // The rows are built while the list is in the scene; sign-in can settle while the screen is still hidden,
  // and the screen builds them again whenever it is shown.
  if (!list->gameObject().activeInHierarchy()) return;
  list->SetListData(std::move(data));

  // Without a separate grid the rows are looked for directly under the list object.
  SceneObject* grid = modeListContainerGrid ? modeListContainerGrid.Get() : &list->gameObject();
  engine::UILabel* account = gamerText.Get();
  // The row count has to be tested because the last row is fetched by index: four rows give index
  // 3, but none would give -1.
  if (account && account->gameObject().activeInHierarchy() && grid->transform().childCount() > 0) {
    SceneObject* last = &grid->transform().GetChild(grid->transform().childCount() - 1)->gameObject();
    // Linked both ways, so Down from the last row reaches the account label and Up from the label
    // returns to that row.
    if (auto* nav = last->GetComponent<engine::UIKeyNavigation>()) nav->onDown = &account->gameObject();
    if (engine::UIKeyNavigation* accountNav = gamerTextBtnKeys.Get()) accountNav->onUp = last;
    AddClickListener(account->gameObject(), engine::UIDelegate(this, "OnProfileClicked",
                                                               [](SceneObject* s) { Platform::OnProfileClicked(s); }));
  }
}

// Schedules the refresh and returns; the text is put together after the delay, from the platform
// state at that time. Without a game controller the visible launch screen runs the routine, and if
// that is hidden too, the request is dropped. OnScreenEnabled makes a new one whenever the screen
// is shown.
void VantorScreen_Launch::UpdateStatusMessage(float delay) {
  if (GameState* game = GameState::Instance()) {
    // On the game controller, so that it runs while the launch screen is hidden too.
    game->StartRoutine("UpdateStatusMsgDelayed", UpdateStatusMsgDelayed(delay));
    return;
  }
  VantorManager* screens = Screens();
  if (VantorScreen_Launch* launch = screens ? screens->screen_Launch.Get() : nullptr)
    if (launch->gameObject().activeInHierarchy())
      launch->StartRoutine("UpdateStatusMsgDelayed", UpdateStatusMsgDelayed(delay));
}

// A delay of zero or less still waits for one frame, so the label never changes within the call
// that asked for it.
engine::Routine VantorScreen_Launch::UpdateStatusMsgDelayed(float delay) {
  if (delay > 0) {
    co_await engine::WaitForSeconds{delay};
  } else {
    co_await engine::WaitForNextFrame{};
  }
  // Looked up again after the wait, through the manager, because the routine may run on the game
  // controller and outlast the screen that started it.
  VantorManager* screens = Screens();
  if (VantorScreen_Launch* launch = screens ? screens->screen_Launch.Get() : nullptr) launch->SetStatusLine();
}

// The version is shown in every case. The platform's message goes in front of it only when the
// platform is initialized, and an empty message gets no full stop.
void VantorScreen_Launch::SetStatusLine() {
  std::string status;
  if (GameState::Instance() && Platform::IsInitialized()) {
    status = Platform::GetStatusMessage();
    if (!status.empty()) status += ". ";
  } else {
    Log::Warning("UpdateStatusMsgDelayed called while platform not initialized.");
  }
  if (engine::UILabel* label = statusLabel.Get()) label->SetText(status + " Version:" + GameState::VersionString);
}

// ---------------------------------------------------------------------------------------------------------
// Terms panel

void VantorScreen_Launch::OnClickAcceptTerms(SceneObject*) {
  // This is the value FadeOutSplashScreen tests. Saving right away keeps the panel from coming
  // back at the next start, even if nothing else is saved in this one.
  SaveGame::SetInt(kAcceptedTermsKey, 1);
  SaveGame::Save(false, false, false);
  if (SceneObject* panel = privacyScreen.Get()) panel->SetActive(false);
  // The selection was on Accept, now hidden: the menu's default row takes it, so the keys and the pad go on
  // from there (under touch nothing is selected).
  if (VantorManager::TopMostScreen() == this) {
    // Dropped because it may still name the hidden Accept button. With the panel already inactive,
    // GetDefaultSelectedButton now gives the first menu row, which is why the panel has to be
    // hidden before this point.
    lastSelectedObject = nullptr;
    AutoSelectObject();
  }
}

// Joins host and path as they are, so the path brings the leading slash and makerWebHost must not
// end in one.
void VantorScreen_Launch::OpenMakerPage(const std::string& path) { VelkoraHUD::DoOpenURL(makerWebHost + path); }

void VantorScreen_Launch::onClickTerms(SceneObject*) { OpenMakerPage("/terms-of-use/"); }

void VantorScreen_Launch::OnClickPrivacy(SceneObject*) { OpenMakerPage("/privacy/"); }

void VantorScreen_Launch::OpenDataPrivacyUrl(SceneObject*) {
  // The analytics here are a local file that never leaves the machine: there is no service with a
  // data-privacy page to ask for.
  const std::string reason = "analytics are kept in a local file; there is no data-privacy page";
  Log::Warning("Failed to get data privacy url: " + reason);
}

// ---------------------------------------------------------------------------------------------------------
// Menu actions

void VantorScreen_Launch::OnClickedPlayButton(SceneObject*) {
  // Comes before the check for a game controller, so the call is made even when the press cannot
  // start anything.
  seam::OstrelAnalytics::StartPlaying();
  GameState* game = GameState::Instance();
  if (!game) {
    Log::Warning("Play pressed without a game controller; nothing to start");
    return;
  }
  engine::Ref<VantorScreen_Launch> self(this);
  // The menu is hidden only in the success callback. Hiding it before the call would leave the
  // player without a menu when loading fails, with just the dialog on screen.
  game->EnterGameMode(
      game->FindGameModeByFilename("Basic"), nullptr,
      [self] {
        if (VantorScreen_Launch* screen = self.Get()) screen->gameObject().SetActive(false);
      },
      // The menu stays; the player is told why nothing started (the log has the details).
      [] {
        if (VantorManager* screens = Screens())
          screens->Dialog("Couldn't Play", "The world couldn't be loaded. Please try again.", DialogType::OK);
      });
}

void VantorScreen_Launch::OnClickedPlayerShipButton(SceneObject*) {
  VantorManager* screens = Screens();
  // A missing manager and an unset screen both give null here, so both end in the NotBuilt report.
  // The store and options handlers work the same way.
  if (VantorScreen_Base* s = screens ? screens->screen_Player.Get() : nullptr) {
    s->EnableScreen();
  } else {
    seam::NotBuilt("The player screen (VantorManager.screen_Player)");
  }
}

void VantorScreen_Launch::OnClickedStoreButton(SceneObject*) {
  VantorManager* screens = Screens();
  if (VantorScreen_Base* s = screens ? screens->screen_Store.Get() : nullptr) {
    s->EnableScreen();
  } else {
    seam::NotBuilt("The store screen (VantorManager.screen_Store)");
  }
}

void VantorScreen_Launch::OnClickedOptionsButton(SceneObject*) {
  VantorManager* screens = Screens();
  if (VantorScreen_Base* s = screens ? screens->screen_Options.Get() : nullptr) {
    s->EnableScreen();
  } else {
    seam::NotBuilt("The options screen (VantorManager.screen_Options)");
  }
}

void VantorScreen_Launch::OnClickedEditorButton(SceneObject*) {
  if (VantorManager* screens = Screens())
    if (VantorScreen_Base* s = screens->screen_Worlds.Get()) {
      // The level editor and the user worlds share one screen object, so the mode has to be set on
      // each opening and before EnableScreen, or the screen would come up in the mode used last.
      // Without that screen the click does nothing.
      seam::ScreenOps::SetWorldsScreenMode(s, static_cast<int32_t>(WorldBrowseMode::LevelEditor));
      s->EnableScreen();
    }
}

void VantorScreen_Launch::OnClickedUserWorldsButton(SceneObject*) {
  if (VantorManager* screens = Screens())
    if (VantorScreen_Base* s = screens->screen_Worlds.Get()) {
      // Sets the mode before showing, as for the editor.
      seam::ScreenOps::SetWorldsScreenMode(s, static_cast<int32_t>(WorldBrowseMode::UserWorlds));
      s->EnableScreen();
    }
}

void VantorScreen_Launch::OnClickedQuitButton(SceneObject*) { StartRoutine("QuitAfterDelay", QuitAfterDelay()); }

// Leaves half a second between the click and the exit. Escape, handled in Update, quits without
// this delay.
engine::Routine VantorScreen_Launch::QuitAfterDelay() {
  co_await engine::WaitForSeconds{0.5f};
  engine::Application::Quit();
}

void VantorScreen_Launch::ModWorldLaunched() {
  // Takes down whatever dialog is open, once the world has started.
  if (VantorManager* screens = Screens()) screens->DialogClose();
}

void VantorScreen_Launch::ModWorldDownloadFailed(const std::string& reason) {
  // Needs no DialogClose first: the one dialog object is reused, so this message replaces the open
  // dialog without calling its callbacks.
  if (VantorManager* screens = Screens()) screens->Dialog(Str("promptHdr_Failed"), reason, DialogType::OK);
}

// ---------------------------------------------------------------------------------------------------------
// Screen

bool VantorScreen_Launch::TermsPanelShown() const {
  // Checks the whole hierarchy, so the panel counts as shown only while the launch screen around
  // it is visible as well.
  const SceneObject* panel = privacyScreen.Get();
  return panel && panel->activeInHierarchy();
}

engine::SceneObject* VantorScreen_Launch::GetDefaultSelectedButton() {
  // The terms panel covers the menu until it is answered: Accept is what a pad or the keyboard starts on.
  if (TermsPanelShown())
    if (engine::UIButton* accept = acceptTerms.Get()) return &accept->gameObject();
  SceneObject* grid = modeListContainerGrid.Get();
  // Before UpdateMenuButtons has built any rows there is nothing to select, and the result is
  // null.
  if (grid && grid->transform().childCount() > 0) return &grid->transform().GetChild(0)->gameObject();
  Log::Info("VantorScreen_Launch.GetDefaultSelectedButtion returning null!");
  return nullptr;
}

void VantorScreen_Launch::OnScreenEnabled() {
  // With no pad connected the screen starts under the touch scheme, in which nothing is selected.
  if (engine::Input::GetJoystickNames().empty()) engine::UICamera::SetCurrentScheme(engine::UIControlScheme::Touch);
  UpdateStatusMessage(0);
  // The rows are built before the base class handler runs, because GetDefaultSelectedButton finds
  // no menu row until they exist.
  UpdateMenuButtons();
  initialized = true;
  VantorScreen_Base::OnScreenEnabled();
}

void VantorScreen_Launch::Update() {
  VantorManager* screens = Screens();
  // Read once, ahead of both keys, so the reset and the quit key go by the same answer within a
  // frame.
  const bool dialogShown = screens && screens->DialogIsActive();
  if (engine::Input::GetKey(engine::KeyCode::C) && !dialogShown) {
    holdInputResetTime += engine::Time::deltaTime();
    // The timer adds up frame times while C is held: at 0.02 s a frame the reset comes after about
    // 150 frames. Letting go early or an open dialog sets it back to zero, so separate short
    // presses do not add up.
    if (holdInputResetTime > 3.0f) {
      // Cleared at once, so a key that stays down has to be held for the full time again before
      // another reset.
      holdInputResetTime = 0;
      VKAInput::ResetAllInputs(true);
      if (screens)
        screens->Dialog("Notice.", "Input bindings have been reset. Bindings can be configured in Options screen.",
                        DialogType::OK);
    }
  } else {
    holdInputResetTime = 0;
  }
  // With a dialog open, Escape answers the dialog (its back-key binding) instead.
  if (engine::Input::GetKey(engine::KeyCode::Escape) && !dialogShown) engine::Application::Quit();
}
