// Plays a sound when its object receives a UI event: a button's click, the pointer coming over it or going,
// a press or its release. The sound goes through UITools::PlaySound, so it follows the UI's sound volume. A
// disabled button on the same object stays silent, as it ignores the click.
//
//   { "type": "UIPlaySound", "audioClip": "Sounds/Click", "trigger": "OnClick", "volume": 0.8 }
//
// Custom plays only when code calls Play().
#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace engine {

class AudioClip;

enum class UISoundTrigger { OnClick, OnMouseOver, OnMouseOut, OnPress, OnRelease, Custom };

class UIPlaySound final : public Component {
  ENGINE_COMPONENT(UIPlaySound)
  UIPlaySound() = default;
  UIPlaySound(const UIPlaySound&) = default;

  std::shared_ptr<AudioClip> audioClip;
  UISoundTrigger trigger = UISoundTrigger::OnClick;
  float volume = 1;
  float pitch = 1;

  void Play();

  void OnClick();
  void OnHover(bool over);
  void OnPress(bool down);
  void Reflect(FieldVisitor& v) override;

private:
  bool CanPlay() const;
};

}  // namespace engine
