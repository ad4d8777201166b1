// The input system: installed on the world, it runs first in every frame (the Input phase). It pumps SDL's
// events once (every module that listens through EventPump hears them then), turns keyboard, mouse, touch
// and game-controller events into the frame's InputState, applies the scripted input for the frame, and
// lets the remapping layer (InputMap) finish a pending rebind.
//
//   engine::World world;
//   engine::InputSystem input(world);    // headless: no SDL, scripted and queued input only
//   input.Queue(engine::InputEvent::Key(engine::KeyCode::Space, true));
//   world.Step();                        // Space is down in this frame
//
// Windowed, controllers come through SDL's game-controller API, with its built-in database of mappings
// (plus whatever SDL_GAMECONTROLLERCONFIG adds); pads plugged in or out while running are picked up.
#pragma once

#include <map>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/input/InputState.h"

struct _SDL_GameController;
union SDL_Event;

namespace engine {

class World;

class InputSystem {
public:
  explicit InputSystem(World& world);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The most recently installed system that is still alive, or null.
  static InputSystem* TryGet() { return sCurrent; }

  const InputState& state() const { return mState; }
  // Applied at the start of the next frame, before that frame's scripted events.
  void Queue(InputEvent e) { mQueued.push_back(std::move(e)); }
  // Replaces the running script; its frame 0 is the next frame.
  void SetScript(InputScript script);
  // The frame of the script the next frame will apply; past lastFrame() once it has all been applied.
  int scriptFrame() const { return mScriptFrame; }
  bool scriptFinished() const { return mScriptFrame > mScript.lastFrame(); }
  // True when SDL's controller subsystem is running (never headless).
  bool devicesOpen() const { return mDevicesOpen; }

  // The Input-phase step; the world calls it, tests without a world may too.
  void Step();

private:
  void OnSdlEvent(const SDL_Event& e);

  static inline InputSystem* sCurrent = nullptr;
  InputSystem* mPrevious = nullptr;
  World* mWorld;
  int mHookId = 0;
  int mListenerId = 0;
  bool mDevicesOpen = false;
  InputState mState;
  std::vector<InputEvent> mQueued;
  std::vector<InputEvent> mDeviceEvents;
  InputScript mScript;
  int mScriptFrame = 0;
  std::map<int, _SDL_GameController*> mPads;  // by SDL instance id
};

}  // namespace engine
