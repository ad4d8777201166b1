// The device path: SDL's event queue and game-controller API, with a virtual pad SDL treats as a real one.
// Needs no display (only SDL's controller and event subsystems).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

class InputSdlTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The headless flag is shared by the whole process, so its value is kept and put back in
    // TearDown. It must be off before the InputSystem is built, or no devices are opened.
    wasHeadless = Application::headless();
    Application::SetHeadless(false);
    // The map is one shared instance; assigning a new one drops bindings and pad state left by an
    // earlier test.
    InputMap::Get() = InputMap();
    world = std::make_unique<World>();
    input = std::make_unique<InputSystem>(*world);
    ASSERT_TRUE(input->devicesOpen()) << SDL_GetError();
  }
  void TearDown() override {
    // The input system was built on the world, so it goes first.
    input.reset();
    world.reset();
    InputMap::Get() = InputMap();
    Application::SetHeadless(wasHeadless);
  }
  // Returns SDL's device index, or a negative number on failure. The index is needed later to
  // detach the pad.
  int AttachPad(const char* name) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    // SDL checks this field against its own version of the struct and refuses to attach on a
    // mismatch.
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = name;
    return SDL_JoystickAttachVirtualEx(&d);
  }
  static bool Has(const std::vector<std::string>& names, const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  }
  // SDL copies the event into its queue, so callers may change theirs and push it again. A failed
  // assertion leaves only this helper, not the test that called it.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  bool wasHeadless = false;
  std::unique_ptr<World> world;
  std::unique_ptr<InputSystem> input;
};

TEST_F(InputSdlTest, Controller_HotPlugButtonsAndAxesThroughSdl) {
  InputMap::Get().DefineButton("Action", "Space", "JoystickButton0");
  LogCapture cap;
  int index = AttachPad("Virtual Pad");
  ASSERT_GE(index, 0) << SDL_GetError();
  // The connection arrives as an SDL event, and this step opens the pad. The lookup below depends
  // on it, as SDL_JoystickFromInstanceID finds only joysticks that are open.
  world->Step();
  EXPECT_TRUE(Has(Input::GetJoystickNames(), "Virtual Pad"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Controller connected: Virtual Pad"));

  SDL_Joystick* joy = nullptr;
  for (int i = 0; i < SDL_NumJoysticks() && !joy; ++i)
    if (SDL_JoystickIsVirtual(i)) joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
  ASSERT_NE(joy, nullptr);
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  // SDL's axis range is lopsided, from -32768 to 32767, yet both ends have to come out as exactly
  // -1 and 1.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  world->Step();
  EXPECT_TRUE(InputMap::Get().GetButtonDown("Action"));
  EXPECT_FLOAT_EQ(Input::GetControllerAxis(0, ControllerAxis::LeftX), -1.0f);
  EXPECT_FLOAT_EQ(Input::GetControllerAxis(0, ControllerAxis::TriggerRight), 1.0f);

  // The pad is detached with its A button still down, and the next step has to turn that into a
  // release.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  world->Step();
  EXPECT_FALSE(Has(Input::GetJoystickNames(), "Virtual Pad"));
  EXPECT_TRUE(InputMap::Get().GetButtonUp("Action"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Controller disconnected: Virtual Pad"));
}

TEST_F(InputSdlTest, Keyboard_EventsFromSdlsQueueRepeatsIgnored) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LEFTBRACKET;
  Push(e);
  world->Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftBracket));
  // The same key-down marked as a repeat: the key stays held but gets no second down edge.
  e.key.repeat = 1;
  Push(e);
  world->Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftBracket));
  EXPECT_TRUE(Input::GetKey(KeyCode::LeftBracket));

  // Focus going elsewhere lets go of held keys, whose releases we would never hear.
  SDL_Event f;
  SDL_zero(f);
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(f);
  world->Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftBracket));
}

TEST_F(InputSdlTest, Mouse_ButtonsAndWheelFromSdl) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  // SDL numbers the right button 3, while the engine's mouse buttons count from 0 and call it 1.
  e.button.button = SDL_BUTTON_RIGHT;
  Push(e);
  SDL_Event w;
  SDL_zero(w);
  w.type = SDL_MOUSEWHEEL;
  w.wheel.preciseY = 1;
  // A flipped wheel reports its movement with the sign reversed, so a preciseY of 1 has to be read
  // as -1.
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(w);
  world->Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, -1.0f);
}

}  // namespace
