// Puts the program's process-wide state (input map, profiles, strings, the controller's statics, the save
// store, the screen manager, the UI camera, quality, the platform) back as a fresh process has it, so one
// process can start the game several times: the start-up tests and the menus' frame bench both do.
#pragma once

#include "core/ControllerProfiles.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "core/VKAInput.h"
#include "engine/input/InputMap.h"
#include "engine/render/QualitySettings.h"
#include "engine/widgets/UICamera.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_Launch.h"

namespace app_test {

inline void ResetProgram() {
  engine::InputMap& map = engine::InputMap::Get();
  map.SetChangedCallback(nullptr);
  map.Clear();
  VKAInput::ResetProcessState();
  ControllerProfiles::Profiles.clear();
  StringManager::Unload();
  GameState::ResetProcessState();
  SaveGame::ResetProcessState();
  VantorManager::ResetProcessState();
  VantorScreen_Launch::showingLaunchScreen = true;
  engine::UICamera::ResetState();
  engine::QualitySettings::Reset();
  Platform::SetPlatform(nullptr);
}

}  // namespace app_test
