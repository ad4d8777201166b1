/*
 * Fills one reusable dialog object for each request and routes its button clicks to the callbacks
 * of that request. DoDialog derives the visible buttons from the dialog type, shows the screen,
 * links the buttons for key navigation and stores the callbacks; DoDialogWithInput builds on it,
 * then swaps the message for a text field and a validator. The click handlers hide the dialog
 * first and then call a copy of the stored callback, because the callback may lead back into
 * DoDialog, which overwrites the members. The serial raised by DoDialog lets onClickOK notice that
 * this happened.
 */
#include "ui/VantorScreen_GenericDialog.h"

#include "ui/ButtonBinding.h"
#include "ui/Vantor_SpecialKeyBinding.h"

#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UIKeyNavigation.h"

using engine::SceneObject;

ENGINE_REGISTER_COMPONENT(VantorScreen_GenericDialog)

namespace {
// The value itself is not read; initializing the constant runs the lambda, which links this class
// to the messages of its base.
const bool sMessages = [] {
  engine::Messages::Inherit<VantorScreen_GenericDialog, VantorScreen_Base>();
  return true;
}();

void Show(const engine::Ref<SceneObject>& o, bool shown) {
  if (SceneObject* p = o.Get()) p->SetActive(shown);
}

// Looks at the button's own active flag, the one Show sets, so a hidden parent does not make the
// result false.
bool Shown(const engine::Ref<SceneObject>& o) { return o && o->activeSelf(); }

void SetButtonText(const engine::Ref<SceneObject>& button, const std::string& text) {
  if (SceneObject* b = button.Get())
    if (auto* label = b->GetComponentInChildren<engine::UILabel>(true)) label->SetText(text);
}

// Gives null for a missing button as well as for one without the component, so DoDialog tests each
// result before linking it.
engine::UIKeyNavigation* Nav(const engine::Ref<SceneObject>& button) {
  SceneObject* b = button.Get();
  return b ? b->GetComponent<engine::UIKeyNavigation>() : nullptr;
}

}  // namespace

void VantorScreen_GenericDialog::Reflect(engine::FieldVisitor& v) {
  VantorScreen_Base::Reflect(v);
  engine::Visit(v, "title", title);
  engine::Visit(v, "msg", msg);
  engine::Visit(v, "inputBox", inputBox);
  engine::Visit(v, "inputPrompt", inputPrompt);
  engine::Visit(v, "okButton", okButton);
  engine::Visit(v, "cancelButton", cancelButton);
  engine::Visit(v, "noButton", noButton);
  engine::Visit(v, "buttonGrid", buttonGrid);
}

void VantorScreen_GenericDialog::DoDialog(const std::string& titleText, const std::string& message, DialogType type,
                                          GenericDialogMessage onOK, GenericDialogMessage onCancel,
                                          GenericDialogMessage onNo) {
  engine::Log::Info("dialog title: " + titleText + " message: " + message);
  // Input dialogs raise it too, since they open through here; onClickOK compares it before and
  // after the validator call.
  ++mDialogSerial;
  // Showing it again must open it as a new screen.
  if (gameObject().activeSelf()) gameObject().SetActive(false);
  if (engine::UILabel* t = title.Get()) t->SetText(titleText);
  if (engine::UILabel* m = msg.Get()) m->SetText(message);

  // The OK button doubles as Yes. YES_NO shows OK and No, YES_NO_CANCEL and YES_VIEW_CANCEL show
  // all three, CANCEL shows Cancel alone, and NO_BUTTONS shows none.
  const bool yesNo = type == DialogType::YES_NO || type == DialogType::YES_NO_CANCEL ||
                     type == DialogType::YES_VIEW_CANCEL;
  const bool showOK = type != DialogType::CANCEL && type != DialogType::NO_BUTTONS;
  const bool showCancel = type == DialogType::OK_CANCEL || type == DialogType::YES_NO_CANCEL ||
                          type == DialogType::YES_VIEW_CANCEL || type == DialogType::CANCEL;
  Show(okButton, showOK);
  Show(cancelButton, showCancel);
  Show(noButton, yesNo);
  // The back keys answer through Cancel when it is shown (its binding is active with it), and through OK
  // only when OK is the one button; a dialog that asks yes or no, or has no buttons, ignores them.
  if (SceneObject* b = okButton.Get())
    if (auto* back = b->GetComponent<Vantor_SpecialKeyBinding>()) back->SetEnabled(showOK && !showCancel && !yesNo);

  gameObject().SetActive(true);

  engine::UIKeyNavigation *ok = Nav(okButton), *cancel = Nav(cancelButton), *no = Nav(noButton);
  if (!yesNo) {
    if (showOK) {
      // Written at each opening, since the reused button may still read YES from the dialog
      // before.
      SetButtonText(okButton, "OK");
      if (ok) ok->onRight = cancelButton;
    }
    if (showCancel && cancel) cancel->onLeft = okButton;
  } else {
    SetButtonText(okButton, "YES");
    if (ok) ok->onRight = noButton;
    if (no) {
      no->onLeft = okButton;
      no->onRight = cancelButton;
    }
    if (cancel) cancel->onLeft = noButton;
  }
  if (yesNo) SetButtonText(noButton, type == DialogType::YES_VIEW_CANCEL ? "VIEW TERMS" : "NO");

  // Undoes what an earlier DoDialogWithInput left behind: the visible field and prompt, the hidden
  // message, and the validator, which would otherwise take the next OK click.
  if (engine::UITextField* in = inputBox.Get()) in->gameObject().SetActive(false);
  if (engine::UILabel* p = inputPrompt.Get()) p->gameObject().SetActive(false);
  if (engine::UILabel* m = msg.Get()) m->gameObject().SetActive(true);
  onOKInputMessage = nullptr;
  onOKMessage = std::move(onOK);
  onCancelMessage = std::move(onCancel);
  onNoMessage = std::move(onNo);

  // Laid out last, once the buttons have their final visibility.
  if (SceneObject* g = buttonGrid.Get())
    if (auto* grid = g->GetComponent<engine::UIGrid>()) grid->Reposition();
}

void VantorScreen_GenericDialog::DoDialogWithInput(const std::string& titleText, const std::string& prompt,
                                                   bool /*showOK: OK is always shown*/, bool showCancel,
                                                   StringDialogMessageValidate validator,
                                                   GenericDialogMessage onCancel) {
  // Has to come first: DoDialog hides the field and clears the validator, and both are set again
  // below. The OK callback is null because onClickOK takes the validator branch instead.
  DoDialog(titleText, prompt, showCancel ? DialogType::OK_CANCEL : DialogType::OK, nullptr, std::move(onCancel),
           nullptr);
  // The field keeps whatever text it held.
  if (engine::UITextField* in = inputBox.Get()) in->gameObject().SetActive(true);
  if (engine::UILabel* p = inputPrompt.Get()) {
    p->gameObject().SetActive(true);
    p->SetText(prompt);
  }
  if (engine::UILabel* m = msg.Get()) m->gameObject().SetActive(false);
  onOKInputMessage = std::move(validator);
}

// For a yes or no question this is Yes, which is the OK button, so Yes is what starts out
// selected.
SceneObject* VantorScreen_GenericDialog::GetDefaultSelectedButton() {
  if (Shown(okButton)) return okButton.Get();
  if (Shown(cancelButton)) return cancelButton.Get();
  return nullptr;
}

void VantorScreen_GenericDialog::OnScreenEnabled() {
  VantorScreen_Base::OnScreenEnabled();
  BindClick(okButton.Get(), this, "onClickOK", &VantorScreen_GenericDialog::onClickOK);
  BindClick(cancelButton.Get(), this, "onClickCancel", &VantorScreen_GenericDialog::onClickCancel);
  BindClick(noButton.Get(), this, "onClickNo", &VantorScreen_GenericDialog::onClickNo);
}

void VantorScreen_GenericDialog::onClickOK(SceneObject*) {
  gameObject().SetActive(false);
  if (onOKInputMessage) {
    // A copy, because a validator that opens another dialog makes DoDialog overwrite the member
    // while the call is still running.
    const StringDialogMessageValidate validator = onOKInputMessage;
    // If the serial is 7 here and the validator calls DoDialog, it becomes 8, and the check below
    // returns before the answer can overwrite the new dialog's prompt.
    const uint64_t serial = mDialogSerial;
    const std::string entered = inputBox ? inputBox->value() : std::string();
    const std::string answer = validator(entered);
    // The validator opened another dialog: that one stays.
    if (serial != mDialogSerial) return;
    if (answer.empty()) return;
    if (engine::UILabel* p = inputPrompt.Get()) p->SetText(answer);
    // Reopened without DoDialog, so the serial, the validator and the Cancel callback stay as they
    // were for the next try.
    gameObject().SetActive(true);
    return;
  }
  if (const GenericDialogMessage cb = onOKMessage) cb();
}

void VantorScreen_GenericDialog::onClickCancel(SceneObject*) {
  gameObject().SetActive(false);
  // Copied for the same reason as the validator; with no callback the click just closes the
  // dialog.
  if (const GenericDialogMessage cb = onCancelMessage) cb();
}

void VantorScreen_GenericDialog::onClickNo(SceneObject*) {
  gameObject().SetActive(false);
  if (const GenericDialogMessage cb = onNoMessage) cb();
}
