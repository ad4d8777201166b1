// The game shell: one component on the object tagged "TheHUD". Each frame it watches the screen size, turns
// the pause keys into pausing and unpausing during a run, pauses the run when the display leaves full
// screen, notes whether the menu action button is held, and saves a screenshot on request. When the
// application loses the focus it raises the standard dialog overlay and pauses. It opens web links, owns
// the screen fades (DoScreenFade, DoIntroFade, CancelScreenFade, through the sun's light overrides and the
// camera's colour overlay), and gives the world editor its GUI scale and safe region.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "core/CurrentGameState.h"
#include "engine/math/Math.h"
#include "engine/render/Rect.h"
#include "engine/scene/Component.h"

class GameState;
class ScreenFadeManager;

namespace engine {
class Texture2D;
}

class VelkoraHUD : public engine::Component {
  ENGINE_COMPONENT(VelkoraHUD)
  VelkoraHUD() = default;
  VelkoraHUD(const VelkoraHUD&) = default;

  // The shell on the object tagged "TheHUD", found on first use and kept until it is destroyed; null when
  // there is none.
  static VelkoraHUD* Instance();

  engine::Ref<GameState> mGameState;
  // Screen height (pixels) times the camera viewport's height, over 800.
  float guiScaleFactor = 1;
  // The screen in GUI units.
  float guiW = 0, guiH = 0;
  // The primary camera's viewport in GUI units.
  engine::Rect safeRegionRect;
  int mLastScreenWidth = 0, mLastScreenHeight = 0;
  bool mLastFullscreenSetting = false;
  // Real time: the pause keys count only later than this.
  float stateDebounce = 0;
  // "MenuAction" is held this frame.
  bool bPendingActionPress = false;
  // The standard dialog overlay was already up when the focus went.
  bool dialogAlreadyActive = false;
  engine::Vector2 mousePosGUI, mousePosGUIDelta, mousePosGUIDeltaSmoothed;
  // Development builds: the camera follows the pointer.
  bool modifyingCameraAngle = false;
  engine::Ref<ScreenFadeManager> fadeManager;
  // Plain white, for the editor's colour swatches.
  std::shared_ptr<engine::Texture2D> mFadeWhite;

  // Set-up from the load sequence: binds the game, lays out and creates the inactive fade object.
  void Init();
  void NotifyResolutionChange();
  void SetState(CurrentGameState state);
  // The frame's full-screen check with the display's present state: leaving full screen during a run
  // presses the HUD's pause button. Update calls it with the display's state.
  void CheckFullscreenExit(bool fullscreenNow);

  // Saves the frame as "<documents>/Velkora_Screenshots/yyyy-MM-dd-HH-mm-ss.png" (a counter is added when
  // that name is taken), twice the screen size while Shift is held. Answers the path, or empty on failure.
  std::string TakeScreenshot();
  // The file for a screenshot taken at `when` (local time) in `folder`: the first of "<stamp>.png",
  // "<stamp>_1.png", "<stamp>_2.png", ... that does not exist yet.
  static std::string ScreenshotPath(const std::string& folder, const std::tm& when);

  // Opens an http or https address in the browser, as one argument, never through a shell.
  static void DoOpenURL(const std::string& url);

  // A full-screen colour: at once or blended in over blendInTime, held for duration seconds from now, then
  // faded out over blendOutTime. The tag lets CancelScreenFade end it early.
  void DoScreenFade(engine::Color targetColor, float blendInTime, float duration, float blendOutTime,
                    const std::string& tag = "");
  // White at once, held for half a second, faded out over one second.
  void DoIntroFade();
  void CancelScreenFade(const std::string& tag);

  void Update() override;
  void OnApplicationFocus(bool focused) override;

private:
  void UpdateDebugCamera();
  // A focus loss was seen and not yet answered by a gain.
  bool mFocusLost = false;
};
