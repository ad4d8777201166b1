/*
 * Plays one clip in answer to UI messages: the message table calls a handler, the handler compares
 * its event with the single trigger value, and on a match CanPlay decides whether Play hands clip,
 * volume and pitch to UITools::PlaySound. Calling Play() directly skips both the trigger and the
 * CanPlay test.
 */
#include "engine/widgets/UIPlaySound.h"

#include "engine/audio/AudioClip.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UITools.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIPlaySound)

namespace {
const bool kRegistered = [] {
  using P = UIPlaySound;
  Messages::Register<P>("OnClick", &P::OnClick);
  Messages::Register<P, P, bool>("OnHover", &P::OnHover);
  Messages::Register<P, P, bool>("OnPress", &P::OnPress);
  return true;
}();

// VisitEnumName indexes this table by the enum's value, so the order must match UISoundTrigger.
constexpr const char* kTriggerNames[] = {"OnClick", "OnMouseOver", "OnMouseOut", "OnPress", "OnRelease", "Custom"};
}  // namespace

bool UIPlaySound::CanPlay() const {
  if (!isActiveAndEnabled()) return false;
  // Without a button on the object, the component's own active state decides alone.
  const UIButton* button = gameObject().GetComponent<UIButton>();
  return !button || button->isEnabled();
}

void UIPlaySound::Play() { UITools::PlaySound(audioClip, volume, pitch); }

void UIPlaySound::OnClick() {
  if (trigger == UISoundTrigger::OnClick && CanPlay()) Play();
}

void UIPlaySound::OnHover(bool over) {
  if (trigger == (over ? UISoundTrigger::OnMouseOver : UISoundTrigger::OnMouseOut) && CanPlay()) Play();
}

void UIPlaySound::OnPress(bool down) {
  if (trigger == (down ? UISoundTrigger::OnPress : UISoundTrigger::OnRelease) && CanPlay()) Play();
}

void UIPlaySound::Reflect(FieldVisitor& v) {
  Visit(v, "audioClip", audioClip);
  VisitEnumName(v, "trigger", trigger, kTriggerNames);
  Visit(v, "volume", volume);
  Visit(v, "pitch", pitch);
}

}  // namespace engine
