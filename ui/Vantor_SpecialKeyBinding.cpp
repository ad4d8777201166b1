#include "ui/Vantor_SpecialKeyBinding.h"

#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UITextField.h"
#include "ui/UIInput.h"
#include "ui/VantorManager.h"

using engine::UICamera;

ENGINE_REGISTER_COMPONENT(Vantor_SpecialKeyBinding)

void Vantor_SpecialKeyBinding::Reflect(engine::FieldVisitor& v) {
  engine::Visit(v, "actionName", actionName);
  std::string key(engine::KeyCodeName(keyboardAction));
  engine::Visit(v, "keyboardAction", key);
  if (v.IsReading()) {
    if (auto k = engine::KeyCodeFromName(key)) {
      keyboardAction = *k;
    } else {
      engine::Log::Warning("Vantor_SpecialKeyBinding: unknown key \"" + key + "\"; keeping " +
                           std::string(engine::KeyCodeName(keyboardAction)) + ".");
    }
  }
  engine::Visit(v, "myScreen", myScreen);
}

void Vantor_SpecialKeyBinding::OnEnable() {
  if (myScreen) return;
  // Its own object does not count: a back button is not a screen.
  if (engine::Transform* parent = transform().parent())
    myScreen = parent->gameObject().GetComponentInParent<VantorScreen_Base>();
}

void Vantor_SpecialKeyBinding::Update() {
  if (actionName.empty() || UIInput::disabled() || !myScreen) return;
  if (VantorManager::TopMostScreen() != myScreen.Get()) return;
  const int64_t frame = engine::Time::frameCount();
  if (lastInputFrame == frame || UIInput::textFieldHasFocus()) return;

  const engine::InputMap& map = engine::InputMap::Get();
  const bool defined = map.IsButtonDefined(actionName);
  const bool down = (defined && map.GetButtonDown(actionName)) || engine::Input::GetKeyDown(keyboardAction);
  const bool up = (defined && map.GetButtonUp(actionName)) || engine::Input::GetKeyUp(keyboardAction);
  // Only in a frame where the key moved: switching to the controller scheme every frame would clear the
  // mouse's hover and keep the touch scheme from ever holding while this screen is on top.
  if (!down && !up) return;

  engine::UIPointer& pad = UICamera::controller();
  UICamera::SetCurrentPointer(&pad);
  UICamera::SetCurrentScheme(engine::UIControlScheme::Controller);
  engine::SceneObject* self = &gameObject();
  pad.current = self;
  if (down) {
    UICamera::Notify(self, "OnPress", true);
    lastInputFrame = frame;
  }
  if (up) {
    UICamera::Notify(self, "OnPress", false);
    UICamera::Notify(self, "OnClick");
    lastInputFrame = frame;
  }
  pad.current = nullptr;
  UICamera::SetCurrentPointer(nullptr);
}
