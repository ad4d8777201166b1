// The world-sharing dialog: a title, a picture, a prompt, tag rows to pick and OK and Cancel. Its opening
// operation does nothing, so nothing shows it; once shown, it works.
#pragma once

#include <string>
#include <vector>

#include "engine/widgets/UILabel.h"
#include "engine/widgets/UITexture.h"
#include "ui/DialogType.h"
#include "ui/VantorScreen_Base.h"

class VantorScreen_ShareDialogSteam : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_ShareDialogSteam)
  VantorScreen_ShareDialogSteam() = default;
  VantorScreen_ShareDialogSteam(const VantorScreen_ShareDialogSteam&) = default;

  engine::Ref<engine::UILabel> title;
  engine::Ref<engine::UITexture> texture;
  engine::Ref<engine::UILabel> inputPrompt;
  engine::Ref<engine::SceneObject> okButton;
  engine::Ref<engine::SceneObject> cancelButton;
  engine::Ref<engine::SceneObject> workshopAgreementButton;
  GenericDialogMessage onOKMessage;
  GenericDialogMessage onCancelMessage;
  // The names of the tag rows picked.
  std::vector<std::string> selectedTags;
  // The parent of the tag rows; each row holds a label "Name" and a toggle.
  engine::Ref<engine::SceneObject> tagList;

  void DoShareDialog() {}
  engine::SceneObject* GetDefaultSelectedButton() override { return okButton.Get(); }
  void OnScreenEnabled() override;
  // Picks or drops the clicked tag row.
  void OnClickTag(engine::SceneObject* row);

  void Reflect(engine::FieldVisitor& v) override;
};
