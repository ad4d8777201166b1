// The title screen and main menu. While the load sequence runs it shows a splash ("Loading...") with the UI
// input off; the load sequence tells it when the sign-in has settled (LoginFinished), when the save has been
// adopted (DoStartupInit) and when the splash is to end (FadeOutSplashScreen, no earlier than four seconds
// after the sequence began). It then asks once for acceptance of the terms of use, shows four menu rows
// (Play, Ship, Store, Options) and a status line with the platform's status and the game's version, and
// tells the player when the save was reset. Holding C for three seconds resets the input bindings; Escape
// quits unless a dialog is open (the dialog's back key has it then).
//
// The screen is one scene object (data/ui/Launch.json); its fields name the parts of that scene.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UILabel.h"
#include "ui/VantorScreen_Base.h"
#include "ui/Vantor_ListPopulator.h"

class VantorScreen_Launch : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_Launch)
  VantorScreen_Launch() = default;
  VantorScreen_Launch(const VantorScreen_Launch&) = default;

  // --- Scene parts -----------------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> engineLogo;
  engine::Ref<engine::SceneObject> splashScreen;
  engine::Ref<engine::UILabel> splashScreenLabel;
  engine::Ref<Vantor_ListPopulator> modeList;
  // The grid that holds the menu rows; its first child is the default selection.
  engine::Ref<engine::SceneObject> modeListContainerGrid;
  engine::Ref<engine::SceneObject> privacyScreen;
  engine::Ref<engine::UIButton> privacy, terms, datasettings, acceptTerms;
  engine::Ref<engine::UILabel> statusLabel;
  // The player's account name (this screen does not set its text) and its key navigation.
  engine::Ref<engine::UILabel> gamerText;
  engine::Ref<engine::UIKeyNavigation> gamerTextBtnKeys;
  // The maker's web host, for the terms-of-use, privacy and account pages.
  std::string makerWebHost = "https://sunward.example.com";

  // --- State -----------------------------------------------------------------------------------------------
  float holdInputResetTime = 0;
  bool urlOpened = false;
  bool initialized = false;
  bool checkedVersion = false;
  // True from program start until the splash is done.
  static inline bool showingLaunchScreen = true;

  // --- Called by the load sequence and the screen manager ----------------------------------------------------
  void DoStartupInit();
  void FadeOutSplashScreen();
  void LoginFinished();
  void UpdateMenuButtons();
  // Refreshes the status line after `delay` seconds (every caller passes 0: the next frame).
  static void UpdateStatusMessage(float delay);
  void NotifyLoginChange() { UpdateStatusMessage(0); }
  void OnServerDateUpdated() { UpdateStatusMessage(0); }
  void NotifyResolutionChange() {}
  // Hung on the end of the splash's fade in the scene.
  void OnSplashScreenDone();

  // --- Click handlers ----------------------------------------------------------------------------------------
  void OnClickedPlayButton(engine::SceneObject* clicked);
  void OnClickedPlayerShipButton(engine::SceneObject* clicked);
  void OnClickedStoreButton(engine::SceneObject* clicked);
  void OnClickedOptionsButton(engine::SceneObject* clicked);
  void OnClickedEditorButton(engine::SceneObject* clicked);
  void OnClickedUserWorldsButton(engine::SceneObject* clicked);
  void OnClickedQuitButton(engine::SceneObject* clicked);
  void OnClickAcceptTerms(engine::SceneObject* clicked);
  void onClickTerms(engine::SceneObject* clicked);
  void OnClickPrivacy(engine::SceneObject* clicked);
  void OpenDataPrivacyUrl(engine::SceneObject* clicked);
  void OnClickGameCenterButton(engine::SceneObject*) {}
  void OnClick_VisitWorkshop(engine::SceneObject*) {}
  void ModWorldLaunched();
  void ModWorldDownloadFailed(const std::string& reason);

  // --- Screen ------------------------------------------------------------------------------------------------
  // Accept while the terms panel is shown, else the first menu row.
  engine::SceneObject* GetDefaultSelectedButton() override;
  bool TermsPanelShown() const;
  void OnScreenEnabled() override;
  void Update() override;
  void Reflect(engine::FieldVisitor& v) override;

private:
  engine::Routine DoSplashScreenSequence();
  engine::Routine AnimateLoadingLabel();
  engine::Routine PostLoginDialogs();
  engine::Routine CheckFileSaveReset();
  engine::Routine CheckForNewVersion();
  engine::Routine QuitAfterDelay();
  static engine::Routine UpdateStatusMsgDelayed(float delay);
  void SetStatusLine();
  void OpenMakerPage(const std::string& path);
};
