/*
 * Steps a headless World with an InputSystem in it and checks that input reaches the Input facade,
 * the shared InputMap and a component's Update in the right frame. Events come from a script,
 * which ties them to frame numbers counted from 0, or from Queue, which holds them for the next
 * step. Each Step applies the frame's events before components update. The headless flag and the
 * map are shared by the whole process, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Records what a game component sees of a named button in its Update.
struct Seen {
  bool down, held, up;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// The test has to set log before the first Step, because Update writes through it every frame.
class ButtonProbe : public Component {
  ENGINE_COMPONENT(ButtonProbe)
  std::vector<Seen>* log = nullptr;
  void Update() override {
    auto& map = InputMap::Get();
    log->push_back({map.GetButtonDown("Action"), map.GetButton("Action"), map.GetButtonUp("Action")});
  }
};

class InputSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    wasHeadless = Application::headless();
    // Must come before the InputSystem is built; with it set, no devices are opened and real input
    // cannot disturb the scripts.
    Application::SetHeadless(true);
    InputMap::Get() = InputMap();
    world = std::make_unique<World>();
    input = std::make_unique<InputSystem>(*world);
  }
  void TearDown() override {
    // Taking the system down before the world also leaves no current InputSystem, which the test
    // without a fixture relies on.
    input.reset();
    world.reset();
    InputMap::Get() = InputMap();
    Application::SetHeadless(wasHeadless);
  }
  bool wasHeadless = false;
  std::unique_ptr<World> world;
  std::unique_ptr<InputSystem> input;
};

TEST_F(InputSystemTest, Script_KeyPressReachesNamedButtonInItsFrame) {
  InputMap::Get().DefineButton("Action", "Space");
  std::vector<Seen> seen;
  SceneObject::Create("probe")->AddComponent<ButtonProbe>()->log = &seen;

  InputScript script;
  // The key is down for frames 1 and 2 and comes up in 3. Five steps cover frames 0 to 4, so the
  // quiet frames on both sides are recorded too.
  script.At(1).Press(KeyCode::Space).At(3).Release(KeyCode::Space);
  input->SetScript(std::move(script));
  for (int i = 0; i < 5; ++i) world->Step();

  std::vector<Seen> expected = {
      {false, false, false},  // frame 0: nothing yet
      {true, true, false},    // pressed: down and held in the same frame
      {false, true, false},   // held
      {false, false, true},   // released: up
      {false, false, false},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(input->scriptFinished());
}

TEST_F(InputSystemTest, Queue_EventsApplyAtTheStartOfTheNextFrame) {
  // Queued events do not touch the state at once, so code asking in the middle of a frame sees no
  // change until the next Step.
  input->Queue(InputEvent::Key(KeyCode::Escape, true));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  world->Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  world->Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(InputSystemTest, Script_ControllerHotPlug) {
  InputMap::Get().DefineButton("Action", "Space", "JoystickButton0");
  InputScript s;
  s.At(0).ConnectController(40, "Pad A");
  s.At(1).ControllerButton(40, 0, true);
  s.At(2).ConnectController(41, "Pad B");
  s.At(3).DisconnectController(40);  // unplugged with the button held
  // Both events fall in the same frame: Pad C joins, and Pad B presses button 0.
  s.At(4).ConnectController(42, "Pad C").ControllerButton(41, 0, true);
  input->SetScript(std::move(s));

  world->Step();  // 0
  EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{"Pad A"});
  world->Step();  // 1
  EXPECT_TRUE(InputMap::Get().GetButtonDown("Action"));
  EXPECT_TRUE(Input::GetKey(KeyCode::Joystick1Button0));
  // The generic button answers for whichever pad is pressed, but controller 2 does not exist yet
  // and must stay silent.
  EXPECT_FALSE(Input::GetKey(JoystickButtonKey(2, 0)));
  world->Step();  // 2
  EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"Pad A", "Pad B"}));
  // Taken before the pad leaves; only a difference is checked afterwards, not how far the counter
  // moved.
  uint32_t stamp = Input::state().controllersChanged();
  world->Step();  // 3: the held button lets go as the pad leaves
  EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{"Pad B"});
  EXPECT_TRUE(InputMap::Get().GetButtonUp("Action"));
  EXPECT_FALSE(InputMap::Get().GetButton("Action"));
  EXPECT_NE(Input::state().controllersChanged(), stamp);
  world->Step();  // 4: the freed number 1 goes to the new pad
  // Names are listed by controller number, not by time of connection, so Pad C comes first. Pad B
  // keeps number 2 throughout, and its press arrives as Joystick2Button0.
  EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"Pad C", "Pad B"}));
  ASSERT_NE(Input::state().Controller(1), nullptr);
  EXPECT_EQ(Input::state().Controller(1)->name, "Pad C");
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Joystick2Button0));
  EXPECT_TRUE(InputMap::Get().GetButtonDown("Action"));
}

TEST_F(InputSystemTest, Script_MouseAndTouchReachTheFacade) {
  InputScript s;
  s.At(0).MouseMove({320, 10}).MouseButton(1, true).MouseWheel(-1).TouchDown(0, {50, 60}, 0.5f);
  s.At(1).MouseButton(1, false).TouchUp(0, {55, 60});
  input->SetScript(std::move(s));
  world->Step();
  EXPECT_EQ(Input::mousePosition(), Vector3(320, 10, 0));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, -1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).pressure, 0.5f);
  world->Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  // The lifted finger can still be read in this frame; the next step drops the count to 0.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  world->Step();
  EXPECT_EQ(Input::touchCount(), 0);
  LogCapture cap;
  // An index past the end gives a touch with fingerId 0 and logs a warning.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "out of range"));
}

// The capture is completed by the input step, so a rebinding screen only has to poll isListening.
TEST_F(InputSystemTest, Capture_CompletesDuringTheFramesInputStep) {
  auto& map = InputMap::Get();
  map.DefineButton("Pause", "None");
  map.ListenForInput("Pause", 1);
  // A step without input leaves the capture waiting.
  world->Step();
  EXPECT_TRUE(map.isListening());
  input->Queue(InputEvent::Key(KeyCode::Escape, true));
  world->Step();
  EXPECT_FALSE(map.isListening());
  EXPECT_EQ(map.GetText("Pause", 1), "Escape");
  // The new binding is in force in the very frame it was captured, so the press also counts as
  // Pause going down.
  EXPECT_TRUE(map.GetButtonDown("Pause"));
}

TEST_F(InputSystemTest, Headless_OpensNoDevicesAndNeedsNoSdl) {
  EXPECT_FALSE(input->devicesOpen());
  world->Step();
  EXPECT_EQ(Input::state().controllerCount(), 0);
}

// Uses no fixture, so there is no InputSystem. The facade still has to answer, with nothing
// pressed and no pads.
TEST(Input_NoSystem, FacadeAnswersNothingPressed) {
  ASSERT_EQ(InputSystem::TryGet(), nullptr);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::anyKeyDown());
  EXPECT_TRUE(Input::GetJoystickNames().empty());
}

}  // namespace
