// The standard dialog: a title, a message or a text input, and the buttons of a DialogType. One object is
// reused for every dialog; opening another replaces the open one without calling its callbacks. Open it
// through VantorManager::Dialog / DialogWithInput.
//
// A button hides the dialog before its callback runs, so a callback may open the next dialog at once. An
// input dialog's OK asks the validator: an empty answer closes it, any other answer is shown in place of the
// prompt, with the entered text kept, until the player enters something valid or cancels.
#pragma once

#include <cstdint>
#include <string>

#include "engine/widgets/UILabel.h"
#include "engine/widgets/UITextField.h"
#include "ui/DialogType.h"
#include "ui/VantorScreen_Base.h"

namespace engine {
class UIGrid;
}

class VantorScreen_GenericDialog : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_GenericDialog)
  VantorScreen_GenericDialog() = default;
  VantorScreen_GenericDialog(const VantorScreen_GenericDialog&) = default;

  engine::Ref<engine::UILabel> title;
  engine::Ref<engine::UILabel> msg;
  engine::Ref<engine::UITextField> inputBox;
  // Above the input; also where a validator's message shows.
  engine::Ref<engine::UILabel> inputPrompt;
  engine::Ref<engine::SceneObject> okButton;
  engine::Ref<engine::SceneObject> cancelButton;
  engine::Ref<engine::SceneObject> noButton;
  // Lays out the visible buttons.
  engine::Ref<engine::SceneObject> buttonGrid;

  StringDialogMessageValidate onOKInputMessage;
  GenericDialogMessage onOKMessage;
  GenericDialogMessage onCancelMessage;
  GenericDialogMessage onNoMessage;

  void DoDialog(const std::string& titleText, const std::string& message, DialogType type,
                GenericDialogMessage onOK, GenericDialogMessage onCancel, GenericDialogMessage onNo);
  void DoDialogWithInput(const std::string& titleText, const std::string& prompt, bool showOK, bool showCancel,
                         StringDialogMessageValidate validator, GenericDialogMessage onCancel);

  // The OK button when shown, else the Cancel button when shown, else none.
  engine::SceneObject* GetDefaultSelectedButton() override;
  void OnScreenEnabled() override;
  // Closing the dialog leaves it as a screen.
  void OnScreenDisabled() override { OnScreenExit(); }

  void onClickOK(engine::SceneObject* clicked);
  void onClickCancel(engine::SceneObject* clicked);
  void onClickNo(engine::SceneObject* clicked);

  void Reflect(engine::FieldVisitor& v) override;

private:
  // Bumped by every DoDialog: tells a validator's caller whether the validator opened another dialog.
  uint64_t mDialogSerial = 0;
};
