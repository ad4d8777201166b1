// The game driven by one kind of input alone, as a player with only a keyboard, only a pad or only a mouse
// drives it: a test fixture of the app tests (Base is GameStart or one made from it) run once per device.
//
//   class MyScreen : public app_test::DriveBy<app_test::GameStart> {};
//   TEST_P(MyScreen, ...) { StartGame(); PlayWithTheDevice(); Press(button); Picture("my-" + DeviceName() + ".png"); }
//   INSTANTIATE_TEST_SUITE_P(EachDevice, MyScreen, app_test::kEachDevice, app_test::DeviceTestName);
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GameStartFixture.h"
#include "engine/render/Window.h"

namespace app_test {

enum class Device { Keyboard, Pad, Mouse };

inline const char* Name(Device d) { return d == Device::Keyboard ? "keyboard" : d == Device::Pad ? "pad" : "mouse"; }
inline std::string DeviceTestName(const ::testing::TestParamInfo<Device>& i) {
  return i.param == Device::Keyboard ? "KeyboardOnly" : i.param == Device::Pad ? "PadOnly" : "MouseOnly";
}
inline const auto kEachDevice = ::testing::Values(Device::Keyboard, Device::Pad, Device::Mouse);

template <class Base>
class DriveBy : public Base, public ::testing::WithParamInterface<Device> {
protected:
  // SDL's standard layout.
  static constexpr int kPadA = 0, kPadB = 1, kPadStart = 6, kPadDown = 12;

  Device device() const { return this->GetParam(); }
  std::string DeviceName() const { return Name(device()); }

  // The program's start to the launch screen, in a small hidden window when there is a display (for the
  // pictures; every frame of the way is drawn, by a software renderer under Xvfb), else headless; the pad
  // is there from the start, as a pad player's is.
  void StartGame() {
    std::unique_ptr<engine::RenderSystem> rs;
    if (std::getenv("DISPLAY")) {
      engine::LogCapture quiet;
      engine::WindowSettings ws;
      ws.hidden = true;
      ws.width = 640;
      ws.height = 360;
      rs = engine::RenderSystem::CreateWindowed(ws);
    }
    windowed = rs != nullptr;
    this->Start(std::move(rs));
    if (device() == Device::Pad)
      this->mInput->Queue(engine::InputEvent::ControllerAdded(this->kPad, "Xbox 360 Controller"));
    this->RunToLaunchScreen();
  }
  // The terms accepted and Play's row taken with the device alone, then the frames until the run of "Basic"
  // is under way; the game's controller (the caller checks the state).
  GameState* PlayWithTheDevice() {
    VantorScreen_Launch* launch = this->launch;
    // The keyboard's selection starts above Accept.
    if (device() == Device::Keyboard) this->Key(engine::KeyCode::DownArrow);
    Press(&launch->acceptTerms->gameObject());
    EXPECT_FALSE(launch->privacyScreen->activeInHierarchy()) << "the terms are accepted";
    Press(&launch->modeListContainerGrid->transform().GetChild(0)->gameObject());
    GameState* game = GameState::Instance();
    for (int n = 0; game->mCurrentState != GS_Playing && n < 300; ++n) this->mWorld->Step();
    return game;
  }
  // Takes what is selected, which must be `target` (keyboard and pad), or clicks `target` (mouse).
  void Press(engine::SceneObject* target) {
    switch (device()) {
      case Device::Keyboard:
        ExpectSelected(target);
        this->Key(engine::KeyCode::Return);
        break;
      case Device::Pad:
        ExpectSelected(target);
        this->Pad(kPadA);
        break;
      case Device::Mouse: this->Click(target); break;
    }
  }
  // Backs out: escape, the pad's B, or a click on `cancel`.
  void Back(engine::SceneObject* cancel) {
    switch (device()) {
      case Device::Keyboard: this->Key(engine::KeyCode::Escape); break;
      case Device::Pad: this->Pad(kPadB); break;
      case Device::Mouse: this->Click(cancel); break;
    }
  }
  // Keyboard and pad walk down `steps` rows; the mouse goes straight to what it clicks.
  void Down(int steps = 1) {
    for (int i = 0; i < steps && device() != Device::Mouse; ++i) {
      if (device() == Device::Keyboard) this->Key(engine::KeyCode::DownArrow);
      else this->Pad(kPadDown);
    }
  }
  // The keyboard and pad's selection (the mouse selects by pointing, so any object passes).
  bool Selected(engine::SceneObject* o) const {
    return device() == Device::Mouse || VantorManager::SelectedObject() == o;
  }
  void ExpectSelected(engine::SceneObject* o) const {
    engine::SceneObject* s = VantorManager::SelectedObject();
    EXPECT_TRUE(Selected(o)) << Name(device()) << ": " << (s ? s->name() : "nothing") << " is selected, not "
                             << (o ? o->name() : "nothing");
  }
  // What the window shows now, saved in the test's working folder; nothing without a window.
  void Picture(const std::string& file) {
    if (windowed) this->SavePicture(*this->mRender, file.c_str());
  }

  bool windowed = false;
};

}  // namespace app_test
