/*
 * Runs the shell's per-frame work and its focus, screenshot and fade services. Init must bind the
 * game state first, because the layout, pausing and full-screen checks read it through mGameState.
 * Update refreshes the layout before it converts the pointer, then checks for a full-screen exit,
 * then the pause keys; stateDebounce links these last two and SetState. Fades are not drawn here:
 * they are handed to the sun as light overrides and removed again by tag.
 */
#include "ui/VelkoraHUD.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/GameState.h"
#include "core/SunPivot.h"
#include "core/VKAInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/OpenUrl.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "ui/ScreenFadeManager.h"
#include "ui/VantorManager.h"
#include "world/LightOverride.h"

using engine::Log;
using engine::SceneObject;

ENGINE_REGISTER_COMPONENT(VelkoraHUD)

namespace {

engine::Ref<VelkoraHUD> sInstance;

bool ButtonDown(const char* action) {
  // The definition is checked first, so an action missing from the input map reads as not pressed.
  const engine::InputMap& map = engine::InputMap::Get();
  return map.IsButtonDefined(action) && map.GetButtonDown(action);
}

bool ButtonHeld(const char* action) {
  const engine::InputMap& map = engine::InputMap::Get();
  return map.IsButtonDefined(action) && map.GetButton(action);
}

float Now() { return engine::Time::realtimeSinceStartup(); }

}  // namespace

VelkoraHUD* VelkoraHUD::Instance() {
  // The tag search runs only while the cached reference is empty. A failed search is not
  // remembered, so a later call tries again.
  if (VelkoraHUD* h = sInstance.Get()) return h;
  engine::World* w = engine::World::TryGet();
  SceneObject* o = w ? w->FindWithTag("TheHUD") : nullptr;
  VelkoraHUD* h = o ? o->GetComponent<VelkoraHUD>() : nullptr;
  if (h) sInstance = h;
  return h;
}

void VelkoraHUD::Init() {
  mGameState = GameState::Instance();
  // Needs mGameState from the line above, since the primary camera is reached through it.
  NotifyResolutionChange();
  // The fade object waits inactive until the sun has a screen colour in effect.
  engine::World& world = engine::World::Get();
  SceneObject* root = mGameState && mGameState->persistentObjectRoot ? mGameState->persistentObjectRoot.Get()
                                                                     : &world.persistentRoot();
  SceneObject* fade = SceneObject::Create("FadeManager", &root->transform());
  // Switched off before the component is added, so the fade manager joins an object that is
  // already inactive.
  fade->SetActive(false);
  fadeManager = fade->AddComponent<ScreenFadeManager>();
  if (!mFadeWhite) {
    mFadeWhite = std::make_shared<engine::Texture2D>(2, 2);
    mFadeWhite->Fill(engine::Color32(255, 255, 255, 255));
    mFadeWhite->Apply();
  }
}

void VelkoraHUD::NotifyResolutionChange() {
  GameState* game = mGameState.Get();
  SceneObject* camObj = game ? game->primaryCamera.Get() : nullptr;
  engine::Camera* cam = camObj ? camObj->GetComponent<engine::Camera>() : nullptr;
  // Returning here leaves the recorded screen size alone, so Update sees a difference and tries
  // again in the next frame until a camera exists.
  if (!cam) return;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  const engine::Rect view = cam->rect();
  // A full viewport on a 1920 by 1080 screen gives 1080 / 800 = 1.35, so guiW is about 1422 and
  // guiH is 800. A viewport of half the height gives 0.675 and a guiH of 1600, of which the
  // viewport again covers 800 units.
  const float scale = static_cast<float>(h) * view.height / 800.0f;
  // A zero-sized screen or viewport would divide by zero: keep the last layout.
  if (!(scale > 0)) return;
  mLastScreenWidth = w;
  mLastScreenHeight = h;
  guiScaleFactor = scale;
  guiW = static_cast<float>(w) / guiScaleFactor;
  guiH = static_cast<float>(h) / guiScaleFactor;
  safeRegionRect = engine::Rect(view.x * guiW, view.y * guiH, view.width * guiW + 1, view.height * guiH + 1);
}

void VelkoraHUD::SetState(CurrentGameState state) {
  // Update accepts a pause key only at a strictly later time, so a press read at the moment of the
  // state change does not count.
  stateDebounce = Now();
  // The immediate-mode GUI's focused button is cleared here once the editor's GUI exists.
  if (state == GS_LaunchScreen || state == GS_EditMode) NotifyResolutionChange();
}

void VelkoraHUD::Update() {
  if (engine::Screen::width() != mLastScreenWidth || engine::Screen::height() != mLastScreenHeight)
    NotifyResolutionChange();

  // Pointer in GUI units, y down from the top of the safe region.
  const engine::Vector3 pointer = engine::Input::mousePosition();
  // Input y grows upwards, so it is subtracted from the region's height. With a scale of 1.35, a
  // full viewport and a region height of 801, pointer y 1080 becomes 800 and then 1, while y 0
  // becomes 801.
  const engine::Vector2 pos{pointer.x / guiScaleFactor - safeRegionRect.x,
                            safeRegionRect.height - (pointer.y / guiScaleFactor - safeRegionRect.y)};
  mousePosGUIDelta = pos - mousePosGUI;
  mousePosGUI = pos;
  const float dt = engine::Time::deltaTime();
  // Weight of the newest movement in the running average: 0.05 for a frame of 1/60 second. When
  // game time stands still the fixed 0.01 keeps the average moving.
  const float k = dt == 0 ? 0.01f : dt * 3;
  mousePosGUIDeltaSmoothed = mousePosGUIDelta * k + mousePosGUIDeltaSmoothed * (1 - k);

  GameState* game = mGameState.Get();
  const bool playing = game && game->mCurrentState == GS_Playing;
  // Must come before the pause keys: it pushes stateDebounce ahead, so an Escape press that left
  // full screen in this frame does not also toggle the pause.
  CheckFullscreenExit(engine::Screen::fullScreen());

  bPendingActionPress = ButtonHeld("MenuAction");

  const bool pauseRequest = ButtonDown("Pause") || engine::Input::GetKeyDown(engine::KeyCode::Escape);
  if (playing && pauseRequest && Now() > stateDebounce && !game->returningFromPortalWorld) {
    VantorManager* screens = VantorManager::InstanceOrNull();
    // An open dialog takes the key press and closes; the pause state changes only when no dialog
    // is up.
    if (screens && screens->DialogIsActive()) {
      screens->DialogClose();
    } else {
      game->TogglePause();
    }
  }

  if (ButtonDown("Screenshot")) TakeScreenshot();

  if (engine::Application::isDevelopmentBuild()) UpdateDebugCamera();
}

void VelkoraHUD::CheckFullscreenExit(bool fullscreenNow) {
  GameState* game = mGameState.Get();
  // Acts on the change from full screen to windowed, not on the windowed state itself. The
  // remembered setting starts as false, so a game that starts in a window is not paused by this.
  if (!fullscreenNow && mLastFullscreenSetting && game && game->mCurrentState == GS_Playing) {
    Log::Info("Pausing due to fullscreen exit");
    // The pause button pauses; it does not toggle, so an already paused game stays paused.
    VantorManager* screens = VantorManager::InstanceOrNull();
    SceneObject* pause = screens && screens->gameHUD ? screens->gameHUD->pauseButton.Get() : nullptr;
    if (pause) {
      engine::UICamera::Notify(pause, "OnClick");
    } else {
      game->SetPaused(true);
    }
    // Pause keys are ignored for the next tenth of a second.
    stateDebounce = Now() + 0.1f;
  }
  // Stored on every call, in or out of a run, so that an exit made in a menu is not taken for a
  // new one when a run starts.
  mLastFullscreenSetting = fullscreenNow;
}

void VelkoraHUD::UpdateDebugCamera() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Period)) {
    modifyingCameraAngle = !modifyingCameraAngle;
    // Drops the movement gathered before the toggle, which would otherwise swing the camera at
    // once.
    mousePosGUIDeltaSmoothed = {};
  }
  if (!modifyingCameraAngle) return;
  engine::World& world = engine::World::Get();
  SceneObject* pivot = world.Find("PlayerCameraPivot");
  if (!pivot) return;
  engine::Transform& p = pivot->transform();
  p.Rotate(engine::Vector3::right(), mousePosGUIDeltaSmoothed.y * 0.5f, engine::Space::Self);
  p.Rotate(engine::Vector3::up(), mousePosGUIDeltaSmoothed.x * 0.5f, engine::Space::Self);
  if (SceneObject* root = world.Find("PlayerCameraRoot")) {
    engine::Transform& r = root->transform();
    // The zoom moves the camera root along the line to the pivot, by the axis value in world
    // units; a positive value brings it closer.
    const engine::Vector3 towardPivot = (p.position() - r.position()).normalized();
    r.SetPosition(r.position() + towardPivot * VKAInput::GetAxis("MouseZoom"));
  }
}

void VelkoraHUD::OnApplicationFocus(bool focused) {
  if (!focused) {
    mFocusLost = true;
    // Remembers whether the overlay was up before the focus went, so that the gain below takes
    // down only an overlay raised here.
    if (VantorManager::standardDialogActive) {
      dialogAlreadyActive = true;
    } else {
      dialogAlreadyActive = false;
      VantorManager::ActivateStandardUIDialog();
    }
  } else if (mFocusLost) {
    // Only what this shell raised: the focus also arrives once when the window first opens.
    mFocusLost = false;
    if (!dialogAlreadyActive) VantorManager::DeactivateStandardUIDialog();
  }
  GameState* game = mGameState.Get();
  if (!game) return;
  if (game->mCurrentState == GS_Playing) {
    // The player resumes a run by hand.
    if (!focused) game->SetPaused(true);
  } else {
    // Outside a run the pause simply follows the focus: losing it pauses and regaining it
    // unpauses.
    game->SetPaused(!focused);
  }
}

std::string VelkoraHUD::ScreenshotPath(const std::string& folder, const std::tm& when) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &when);
  std::string path = folder + "/" + stamp + ".png";
  std::error_code ec;
  // The error_code overload answers false when the check itself fails, so the loop ends there
  // instead of throwing.
  for (int n = 1; std::filesystem::exists(path, ec); ++n) path = folder + "/" + stamp + "_" + std::to_string(n) + ".png";
  return path;
}

std::string VelkoraHUD::TakeScreenshot() {
  int factor = 1;
  if (engine::Input::GetKey(engine::KeyCode::LeftShift) || engine::Input::GetKey(engine::KeyCode::RightShift)) {
    factor = 2;
    Log::Info("Doubling screenshot resolution...");
  }
  const std::string folder = engine::Application::documentsPath() + "/Velkora_Screenshots";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    Log::Info("Creating screenshots directory: " + folder);
    // Creates missing parent folders too, and overwrites ec, so the result of the is_directory
    // check does not count as a failure below.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      Log::Error("Couldn't create the screenshots directory " + folder + ": " + ec.message());
      return {};
    }
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct instead of the static buffer that localtime shares.
  localtime_r(&now, &local);
  const std::string path = ScreenshotPath(folder, local);
  engine::RenderSystem* rs = engine::RenderSystem::Current();
  if (!rs) {
    Log::Error("TakeScreenshot: there is no renderer to capture the frame from.");
    return {};
  }
  // A failed capture gives an empty path, as the failures above do.
  if (!rs->CaptureScreenshot(path, factor)) return {};
  Log::Info("Saved screenshot " + path);
  return path;
}

void VelkoraHUD::DoOpenURL(const std::string& url) {
  Log::Info("initial URL: " + url);
  engine::OpenUrl(url);
}

void VelkoraHUD::DoScreenFade(engine::Color targetColor, float blendInTime, float duration, float blendOutTime,
                              const std::string& tag) {
  // Falls back to the global instance, so a fade can be requested before Init has bound the game.
  GameState* game = mGameState ? mGameState.Get() : GameState::Instance();
  SunPivot* sun = game ? game->sunPivot() : nullptr;
  if (!sun) {
    Log::Warning("VelkoraHUD.DoScreenFade: there is no sun to carry the fade; nothing shows.");
    return;
  }
  auto fade = std::make_shared<LightOverride>();
  fade->mOverrideScreenColor = true;
  // Scales the channels to 0 to 255 and cuts off the fraction: 0.5 becomes 127.5 and is stored as
  // 127.
  fade->mScreenColor = ColorSerialized(static_cast<int32_t>(targetColor.r * 255), static_cast<int32_t>(targetColor.g * 255),
                                       static_cast<int32_t>(targetColor.b * 255), static_cast<int32_t>(targetColor.a * 255));
  fade->mDuration = duration;
  fade->mBlendInTime = blendInTime;
  fade->mBlendOutTime = blendOutTime;
  fade->mBlendWeight = 1;
  fade->mTag = tag;
  sun->AddColorOverride(fade);
  // So that the fade has its weight in this very frame.
  sun->UpdateColorOverrides(0.01f);
}

void VelkoraHUD::DoIntroFade() { DoScreenFade(engine::Color::white(), 0, 0.5f, 1); }

void VelkoraHUD::CancelScreenFade(const std::string& tag) {
  GameState* game = mGameState ? mGameState.Get() : GameState::Instance();
  // Without a game or a sun there is nothing to cancel, and the call does nothing.
  if (SunPivot* sun = game ? game->sunPivot() : nullptr) sun->RemoveColorOverride(tag);
}
