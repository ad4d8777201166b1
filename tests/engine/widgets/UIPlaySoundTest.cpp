// [Widgets][Sound] The UI's sounds: a click on a button with a sound plays it at the UI's sound volume, on the
// UI's own flat source; triggers, disabled buttons and an all-but-silent volume play nothing.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/widgets/UIPlaySound.h"
#include "engine/widgets/UITools.h"

namespace engine::test {
namespace {

class WidgetsSound : public UIFixture {
protected:
  void SetUp() override {
    UIFixture::SetUp();
    audio = std::make_unique<AudioSystem>(world, AudioSystem::Output::Silent);
    click = AudioClip::Create("click", 100, 1, 1000);
  }
  void TearDown() override {
    UITools::SetSoundVolume(1);
    audio.reset();
    UIFixture::TearDown();
  }
  // Every one-shot playing now, as (name, level before the listener).
  std::vector<std::pair<std::string, float>> Playing() const {
    std::vector<std::pair<std::string, float>> out;
    for (const AudioVoice& v : audio->PlayingVoices())
      if (v.oneShot) out.emplace_back(v.clip->name(), v.level);
    return out;
  }
  std::unique_ptr<AudioSystem> audio;
  std::shared_ptr<AudioClip> click;
};

TEST_F(WidgetsSound, AClickPlaysAtTheUISoundVolume) {
  UIButton* button = MakeButton(screen, "Play", {});
  auto* sound = button->gameObject().AddComponent<UIPlaySound>();
  sound->audioClip = click;
  sound->volume = 0.5f;
  Step();
  UITools::SetSoundVolume(0.6f);
  Click(ScreenOf(&button->gameObject()));
  ASSERT_EQ(Playing().size(), 1u);
  EXPECT_EQ(Playing()[0].first, "click");
  EXPECT_FLOAT_EQ(Playing()[0].second, 0.5f * 0.6f);
}

TEST_F(WidgetsSound, OnlyItsTriggerAndOnlyAnEnabledButton) {
  struct Case {
    const char* what;
    UISoundTrigger trigger;
    bool enabled;
    float volume;
    size_t sounds;  // after a click (hover, press, release and click all reach the button)
  };
  const Case cases[] = {
      {"click", UISoundTrigger::OnClick, true, 1, 1},
      {"press", UISoundTrigger::OnPress, true, 1, 1},
      {"release", UISoundTrigger::OnRelease, true, 1, 1},
      // The toolkit tells a button the pointer is over it as it moves in, and again after the release.
      {"pointer over", UISoundTrigger::OnMouseOver, true, 1, 2},
      {"custom: code only", UISoundTrigger::Custom, true, 1, 0},
      {"disabled button", UISoundTrigger::OnClick, false, 1, 0},
      {"all but silent", UISoundTrigger::OnClick, true, 0.01f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIButton* button = MakeButton(screen, c.what, {});
    auto* sound = button->gameObject().AddComponent<UIPlaySound>();
    sound->audioClip = click;
    sound->trigger = c.trigger;
    sound->volume = c.volume;
    button->SetIsEnabled(c.enabled);
    Step();
    Click(ScreenOf(&button->gameObject()));
    EXPECT_EQ(Playing().size(), c.sounds);
    // The next case starts from silence (the click is a tenth of a second), with this button gone.
    DestroyImmediate(&button->gameObject());
    Step(10);
    ASSERT_TRUE(Playing().empty());
  }
}

TEST_F(WidgetsSound, UISoundsPlayFlatOnTheirOwnSource) {
  AudioSource* a = UITools::PlaySound(click, 1, 1.5f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->spatialBlend(), 0);
  EXPECT_FLOAT_EQ(a->pitch(), 1.5f);
  EXPECT_EQ(UITools::PlaySound(click), a) << "one source for every UI sound";
  EXPECT_EQ(UITools::PlaySound(nullptr), nullptr);
  UITools::SetSoundVolume(0);
  EXPECT_EQ(UITools::PlaySound(click), nullptr);
  UITools::SetSoundVolume(2);
  EXPECT_FLOAT_EQ(UITools::soundVolume(), 1);
}

}  // namespace
}  // namespace engine::test
