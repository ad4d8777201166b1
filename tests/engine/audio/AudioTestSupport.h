// A headless world with a silent mixer, and clips of a given length.
#pragma once

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/io/Application.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace audio_test {

// A silent clip of `seconds` at 1000 Hz, so lengths are exact to the millisecond.
inline std::shared_ptr<engine::AudioClip> Clip(float seconds, const std::string& name = "clip") {
  return engine::AudioClip::Create(name, static_cast<int>(seconds * 1000.0f + 0.5f), 1, 1000);
}

class AudioWorld : public ::testing::Test {
protected:
  void SetUp() override {
    wasHeadless = engine::Application::headless();
    engine::Application::SetHeadless(true);
    world = std::make_unique<engine::World>();
    audio = std::make_unique<engine::AudioSystem>(*world);
  }
  void TearDown() override {
    audio.reset();
    world.reset();
    engine::Application::SetHeadless(wasHeadless);
  }
  engine::AudioSource* Source(const std::string& name = "source") {
    return engine::SceneObject::Create(name)->AddComponent<engine::AudioSource>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step();
  }
  bool wasHeadless = false;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::AudioSystem> audio;
};

}  // namespace audio_test
