/*
 * Collects the tags a user picks and reports OK or Cancel through stored callbacks.
 * OnScreenEnabled binds the buttons each time the screen is enabled, while tag rows reach
 * OnClickTag through the message registered under that name. The picks gather in selectedTags, in
 * the order they were clicked.
 */
#include "ui/VantorScreen_ShareDialogSteam.h"

#include "ui/ButtonBinding.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIToggle.h"

using engine::SceneObject;

ENGINE_REGISTER_COMPONENT(VantorScreen_ShareDialogSteam)

namespace {
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_ShareDialogSteam, VantorScreen_Base>();
  engine::Messages::Register<VantorScreen_ShareDialogSteam>("OnClickTag", &VantorScreen_ShareDialogSteam::OnClickTag);
  return true;
}();

}  // namespace

void VantorScreen_ShareDialogSteam::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "title", title);
  engine::Visit(v, "texture", texture);
  engine::Visit(v, "inputPrompt", inputPrompt);
  engine::Visit(v, "okButton", okButton);
  engine::Visit(v, "cancelButton", cancelButton);
  engine::Visit(v, "workshopAgreementButton", workshopAgreementButton);
  engine::Visit(v, "tagList", tagList);
}

void VantorScreen_ShareDialogSteam::OnScreenEnabled() {
  VantorScreen_Base::OnScreenEnabled();
  // The dialog is hidden before the callback runs, and the callback is copied first so that it may
  // replace onOKMessage while running. Cancel follows the same pattern.
  BindClick(okButton.Get(), this, "onClickOK", [this](engine::SceneObject*) {
    gameObject().SetActive(false);
    if (const GenericDialogMessage cb = onOKMessage) cb();
  });
  BindClick(cancelButton.Get(), this, "onClickCancel", [this](engine::SceneObject*) {
    gameObject().SetActive(false);
    if (const GenericDialogMessage cb = onCancelMessage) cb();
  });
  BindClick(workshopAgreementButton.Get(), this, "onClickAgreement", [](engine::SceneObject*) {});
}

void VantorScreen_ShareDialogSteam::OnClickTag(SceneObject* row) {
  if (!row) return;
  engine::Transform* nameT = row->transform().Find("Name");
  auto* label = nameT ? nameT->gameObject().GetComponent<engine::UILabel>() : nullptr;
  if (!label) return;
  const std::string& name = label->text();
  // The label's text is the tag's identity: a first click on a row adds its name, a second finds
  // it and removes it. The toggle is then set from that outcome, so it shows what the list holds
  // and not its own earlier state.
  auto it = std::find(selectedTags.begin(), selectedTags.end(), name);
  const bool picked = it == selectedTags.end();
  if (picked) {
    selectedTags.push_back(name);
  } else {
    selectedTags.erase(it);
  }
  if (auto* toggle = row->GetComponentInChildren<engine::UIToggle>(true)) toggle->Set(picked);
}
