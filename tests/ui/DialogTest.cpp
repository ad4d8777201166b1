// The standard dialogs: the seven button layouts, their callbacks, the validated text input, the rating
// dialog, the standard dialog overlay, the hint highlight and the login dialog.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UITextField.h"
#include "engine/widgets/UITexture.h"

namespace ui_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::UICamera;
using engine::UIControlScheme;

// Wires a generic dialog by hand and puts a plain screen beside it to serve as the one underneath.
// Each test calls MakeDialog, adds its own objects and only then calls Begin. Both pointers are
// null until MakeDialog has run.
class DialogTest : public UiTest {
protected:
  VantorScreen_GenericDialog* dialog = nullptr;
  ProbeScreen* below = nullptr;

  // The text sits on a child object, as Text expects when it searches the button's children for a
  // label.
  SceneObject* ButtonWithLabel(SceneObject* parent, const std::string& name, const std::string& text) {
    SceneObject* b = MakeButton(parent, name);
    Child(b, "Label")->AddComponent<engine::UILabel>()->SetText(text);
    return b;
  }
  void MakeDialog() {
    below = MakeScreen<ProbeScreen>("Below");
    dialog = MakeScreen<VantorScreen_GenericDialog>("Dialog");
    SceneObject* d = &dialog->gameObject();
    dialog->title = Child(d, "Title")->AddComponent<engine::UILabel>();
    dialog->msg = Child(d, "Message")->AddComponent<engine::UILabel>();
    SceneObject* input = Child(d, "Input");
    input->AddComponent<engine::UIKeyNavigation>();
    dialog->inputBox = input->AddComponent<engine::UITextField>();
    dialog->inputPrompt = Child(d, "Prompt")->AddComponent<engine::UILabel>();
    SceneObject* grid = Child(d, "Buttons");
    grid->AddComponent<engine::UIGrid>();
    dialog->buttonGrid = grid;
    // OK and No start with "?" because the dialog must write their labels for each layout. Cancel
    // starts with its final text, which the dialog is expected to leave alone.
    dialog->okButton = ButtonWithLabel(grid, "OK", "?");
    dialog->cancelButton = ButtonWithLabel(grid, "Cancel", "CANCEL");
    dialog->noButton = ButtonWithLabel(grid, "No", "?");
    // The manager's Dialog and DialogWithInput calls work on this screen, so it has to be assigned
    // before a test opens one.
    manager->dialogScreen = dialog;
  }
  // Delivers the click straight to the button without a simulated pointer or a frame. Its effects
  // can be checked as soon as the call returns.
  void Press(const engine::Ref<SceneObject>& button) { UICamera::Notify(button.Get(), "OnClick"); }
  static std::string Text(const engine::Ref<SceneObject>& button) {
    // The true includes inactive children, so the label of a hidden button can be read as well.
    return button->GetComponentInChildren<engine::UILabel>(true)->text();
  }
  // A dir of 0 asks for the left neighbour, any other value for the right one. The button must
  // carry a UIKeyNavigation component.
  static SceneObject* Link(const engine::Ref<SceneObject>& button, int dir) {
    auto* n = button->GetComponent<engine::UIKeyNavigation>();
    return dir == 0 ? n->onLeft.Get() : n->onRight.Get();
  }
};

// One dialog type with the buttons it shows. A label text of a hidden button is left empty here
// and is not compared.
struct LayoutCase {
  const char* name;
  DialogType type;
  bool ok, cancel, no;
  const char* okText;
  const char* noText;
  const char* defaultButton;  // "OK", "Cancel" or ""
};

class DialogLayoutTest : public DialogTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DialogLayoutTest, Dialogs_Layouts_ShowTheirButtonsLabelsAndDefaultSelection) {
  const LayoutCase& c = GetParam();
  MakeDialog();
  Begin();
  // Set before the dialog opens, because the test expects the default button to be selected as
  // part of opening.
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  // Gives the stack a screen already in place, so the dialog has to go above it to become the
  // topmost.
  below->EnableScreen();
  manager->Dialog("Title", "Message", c.type);
  EXPECT_EQ(VantorManager::TopMostScreen(), dialog);
  EXPECT_TRUE(VantorManager::DrawingDialog());
  EXPECT_EQ(dialog->title->text(), "Title");
  EXPECT_EQ(dialog->msg->text(), "Message");
  EXPECT_EQ(dialog->okButton->activeSelf(), c.ok);
  EXPECT_EQ(dialog->cancelButton->activeSelf(), c.cancel);
  EXPECT_EQ(dialog->noButton->activeSelf(), c.no);
  if (c.ok) {
    EXPECT_EQ(Text(dialog->okButton), c.okText);
  }
  if (c.no) {
    EXPECT_EQ(Text(dialog->noButton), c.noText);
  }
  // The Cancel button keeps the scene's text.
  EXPECT_EQ(Text(dialog->cancelButton), "CANCEL");
  // Turns the name from the table into the object. An empty name becomes null, which is what a
  // dialog without buttons must answer as its default.
  SceneObject* expected = std::string(c.defaultButton) == "OK"       ? dialog->okButton.Get()
                          : std::string(c.defaultButton) == "Cancel" ? dialog->cancelButton.Get()
                                                                     : nullptr;
  EXPECT_EQ(dialog->GetDefaultSelectedButton(), expected);
  if (expected) {
    EXPECT_EQ(VantorManager::SelectedObject(), expected);
  }
  // Plain and input dialogs share one screen and swap the message for the text field, so exactly
  // one of the two may be active.
  EXPECT_FALSE(dialog->inputBox->gameObject().activeSelf());
  EXPECT_TRUE(dialog->msg->gameObject().activeSelf());
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores. YES_VIEW_CANCEL has no button of its own for the terms: the No button
// shows "VIEW TERMS" and its callback slot serves for it.
INSTANTIATE_TEST_SUITE_P(
    Seven, DialogLayoutTest,
    ::testing::Values(LayoutCase{"OK", DialogType::OK, true, false, false, "OK", "", "OK"},
                      LayoutCase{"OK_CANCEL", DialogType::OK_CANCEL, true, true, false, "OK", "", "OK"},
                      LayoutCase{"YES_NO", DialogType::YES_NO, true, false, true, "YES", "NO", "OK"},
                      LayoutCase{"YES_NO_CANCEL", DialogType::YES_NO_CANCEL, true, true, true, "YES", "NO", "OK"},
                      LayoutCase{"YES_VIEW_CANCEL", DialogType::YES_VIEW_CANCEL, true, true, true, "YES", "VIEW TERMS", "OK"},
                      LayoutCase{"CANCEL", DialogType::CANCEL, false, true, false, "", "", "Cancel"},
                      LayoutCase{"NO_BUTTONS", DialogType::NO_BUTTONS, false, false, false, "", "", ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// The links are set anew each time a dialog opens, even over one that is still open. YES_NO gives
// OK, No, Cancel in a row, while OK_CANCEL leaves No out and joins OK and Cancel directly.
TEST_F(DialogTest, Dialogs_Layouts_KeyNavigationLinksTheButtonsInOrder) {
  MakeDialog();
  Begin();
  manager->Dialog("T", "M", DialogType::YES_NO);
  EXPECT_EQ(Link(dialog->okButton, 1), dialog->noButton.Get());
  EXPECT_EQ(Link(dialog->noButton, 0), dialog->okButton.Get());
  // Still names the hidden Cancel button.
  EXPECT_EQ(Link(dialog->noButton, 1), dialog->cancelButton.Get());
  EXPECT_EQ(Link(dialog->cancelButton, 0), dialog->noButton.Get());
  manager->Dialog("T", "M", DialogType::OK_CANCEL);
  EXPECT_EQ(Link(dialog->okButton, 1), dialog->cancelButton.Get());
  EXPECT_EQ(Link(dialog->cancelButton, 0), dialog->okButton.Get());
}

TEST_F(DialogTest, Dialogs_Callbacks_EachButtonHidesTheDialogThenCallsItsOwn) {
  MakeDialog();
  Begin();
  below->EnableScreen();
  std::vector<std::string> calls;
  // Builds a callback that notes its name and whether the dialog was still active at that moment.
  // The entry "ok hidden" therefore proves the order: hide first, then call.
  auto rec = [&](const char* what) {
    return [&calls, this, what] {
      calls.push_back(std::string(what) + (dialog->gameObject().activeSelf() ? " shown" : " hidden"));
    };
  };
  manager->Dialog("T", "M", DialogType::YES_NO_CANCEL, rec("ok"), rec("cancel"), rec("no"));
  Press(dialog->okButton);
  // Opened again with the same callbacks, since every one of the three buttons closes the dialog.
  manager->Dialog("T", "M", DialogType::YES_NO_CANCEL, rec("ok"), rec("cancel"), rec("no"));
  Press(dialog->noButton);
  manager->Dialog("T", "M", DialogType::YES_NO_CANCEL, rec("ok"), rec("cancel"), rec("no"));
  Press(dialog->cancelButton);
  EXPECT_EQ(calls, (std::vector<std::string>{"ok hidden", "no hidden", "cancel hidden"}));
  // Closing took it off the stack, with the short input pause.
  EXPECT_EQ(VantorManager::TopMostScreen(), below);
  // No frame has been stepped since the last press, so the pause cannot have run out yet.
  EXPECT_FALSE(InputOn());
}

// Both dialogs use the same screen object. If the first were hidden, or its callbacks cleared,
// only after its OK callback had run, the second would vanish or lose its own callback.
TEST_F(DialogTest, Dialogs_Callbacks_ACallbackMayOpenTheNextDialog) {
  MakeDialog();
  Begin();
  bool secondOk = false;
  manager->Dialog("First", "M", DialogType::OK, [&] {
    manager->Dialog("Second", "M", DialogType::OK, [&] { secondOk = true; });
  });
  Press(dialog->okButton);
  EXPECT_TRUE(dialog->gameObject().activeSelf());
  EXPECT_EQ(dialog->title->text(), "Second");
  Press(dialog->okButton);
  EXPECT_TRUE(secondOk);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
}

TEST_F(DialogTest, Dialogs_Callbacks_ANewDialogDropsTheOpenOnesCallbacksAndCloseCallsNone) {
  MakeDialog();
  Begin();
  // firstCalls is shared by all callbacks of the first and third dialogs. It stays 0 only if
  // replacing a dialog and closing one from code both run nothing.
  int firstCalls = 0, secondCancel = 0;
  manager->Dialog("First", "M", DialogType::OK_CANCEL, [&] { ++firstCalls; }, [&] { ++firstCalls; });
  // Opened while the first is still up, so its callbacks, including the empty OK, must replace the
  // earlier ones. A press on OK would otherwise raise firstCalls.
  manager->Dialog("Second", "M", DialogType::OK_CANCEL, nullptr, [&] { ++secondCancel; });
  Press(dialog->okButton);  // no OK callback: nothing runs
  manager->Dialog("Third", "M", DialogType::OK_CANCEL, [&] { ++firstCalls; }, [&] { ++firstCalls; });
  EXPECT_TRUE(manager->DialogIsActive());
  manager->DialogClose();
  EXPECT_FALSE(manager->DialogIsActive());
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(secondCancel, 0);
  // A dialog without buttons stays until it is closed or replaced.
  manager->Dialog("Busy", "Please wait", DialogType::NO_BUTTONS);
  // Thirty frames pass without input, to show that no timer closes it.
  Step(30);
  EXPECT_TRUE(VantorManager::DrawingDialog());
}

// --- The text input ------------------------------------------------------------------------------------

TEST_F(DialogTest, Dialogs_Input_AnInvalidEntryKeepsTheDialogWithTheMessageAndTheText) {
  MakeDialog();
  Begin();
  std::vector<std::string> seen;
  // The validator's answer decides what happens: empty text accepts the entry and closes the
  // dialog, anything else replaces the prompt and keeps the dialog open. Here "" gives the file
  // name message and "canyon" gives "".
  auto validate = [&](const std::string& name) -> std::string {
    seen.push_back(name);
    return name.empty() ? "Must choose a file name." : "";
  };
  bool cancelled = false;
  manager->DialogWithInput("Save world", "File name:", true, true, validate, [&] { cancelled = true; });
  EXPECT_TRUE(dialog->inputBox->gameObject().activeSelf());
  EXPECT_FALSE(dialog->msg->gameObject().activeSelf());
  EXPECT_EQ(dialog->inputPrompt->text(), "File name:");
  EXPECT_TRUE(dialog->cancelButton->activeSelf());

  Press(dialog->okButton);
  EXPECT_TRUE(dialog->gameObject().activeSelf());
  EXPECT_EQ(dialog->inputPrompt->text(), "Must choose a file name.");
  // Only the field changes between the two presses. The same validator is asked again, so seen
  // ends up with both entries in order.
  dialog->inputBox->SetValue("canyon");
  Press(dialog->okButton);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  EXPECT_EQ(seen, (std::vector<std::string>{"", "canyon"}));
  EXPECT_FALSE(cancelled);

  // The field keeps its text into the next input dialog; without showCancel only OK shows.
  manager->DialogWithInput("Rename", "New name:", true, false, validate);
  // "canyon" is still in the field, so the OK below validates it again and closes the dialog
  // without anything being typed.
  EXPECT_EQ(dialog->inputBox->value(), "canyon");
  EXPECT_FALSE(dialog->cancelButton->activeSelf());
  Press(dialog->okButton);
  EXPECT_FALSE(dialog->gameObject().activeSelf());
}

TEST_F(DialogTest, Dialogs_Input_AValidatorThatOpensAPlainDialogLeavesThatOneOnScreen) {
  MakeDialog();
  Begin();
  // The returned text would normally become the prompt of the input dialog. As the validator has
  // opened another dialog on the same screen by then, the answer must be dropped, or the error
  // dialog would be altered or hidden.
  manager->DialogWithInput("Save world", "File name:", true, true, [&](const std::string&) -> std::string {
    manager->Dialog("Error", "Couldn't save.", DialogType::OK);
    return "ignored";
  });
  dialog->inputBox->SetValue("x");
  Press(dialog->okButton);
  EXPECT_TRUE(dialog->gameObject().activeSelf());
  EXPECT_EQ(dialog->title->text(), "Error");
  EXPECT_EQ(dialog->msg->text(), "Couldn't save.");
  EXPECT_FALSE(dialog->inputBox->gameObject().activeSelf());
}

// --- The rating dialog -----------------------------------------------------------------------------------

class RatingDialogTest : public DialogTest {
protected:
  VantorScreen_RatingDialog* rating = nullptr;
  // Builds the rating screen on its own, without the plain screen underneath. That is why no
  // topmost screen is left once it closes.
  void MakeRating() {
    rating = MakeScreen<VantorScreen_RatingDialog>("Rating");
    SceneObject* r = &rating->gameObject();
    rating->title = Child(r, "Title")->AddComponent<engine::UILabel>();
    rating->ratingLabel = Child(r, "Value")->AddComponent<engine::UILabel>();
    SceneObject* sl = Child(r, "Slider");
    rating->slider = sl->AddComponent<engine::UISlider>();
    // Sends each slider change to the rating screen by method name. Without this link a moved
    // slider would change neither the value nor the label.
    engine::UIDelegates::Add(rating->slider->onChange, engine::UIDelegate::Message(r, "OnSliderChange"));
    rating->okButton = ButtonWithLabel(r, "OK", "OK");
    rating->cancelButton = ButtonWithLabel(r, "Cancel", "CANCEL");
    rating->downVoteButton = MakeButton(r, "Down");
    rating->upVoteButton = MakeButton(r, "Up");
    manager->ratingDialogScreen = rating;
  }
};

TEST_F(RatingDialogTest, Dialogs_Rating_OKWithoutMovingReportsTheStartValue) {
  MakeRating();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  std::vector<float> got;
  // Starts at 3.3 in a range from 1 to 5.
  manager->RatingDialog("Rate this world", 3.3f, 1, 5, 5, [&](float v) { got.push_back(v); });
  EXPECT_TRUE(manager->DialogIsActive());
  EXPECT_FALSE(rating->downVoteButton->activeSelf());
  EXPECT_FALSE(rating->upVoteButton->activeSelf());
  EXPECT_EQ(rating->title->text(), "Rate this world");
  EXPECT_EQ(rating->ratingLabel->text(), "3.3");
  EXPECT_EQ(VantorManager::SelectedObject(), rating->okButton.Get());
  Press(rating->okButton);
  // Compared exactly, so an untouched dialog has to hand back the very start value, not one
  // rounded on its way through the slider or the label.
  EXPECT_EQ(got, (std::vector<float>{3.3f}));
  EXPECT_FALSE(rating->gameObject().activeSelf());
  EXPECT_EQ(VantorManager::TopMostScreen(), nullptr);
}

TEST_F(RatingDialogTest, Dialogs_Rating_TheSliderSetsTheValueAndCancelReportsNone) {
  MakeRating();
  Begin();
  std::vector<float> got;
  int cancels = 0;
  manager->RatingDialog("Rate", 1, 1, 5, 5, [&](float v) { got.push_back(v); }, [&] { ++cancels; });
  // The slider runs from 0 to 1 across the range of 1 to 5, so 0.75 means 1 + 0.75 * 4 = 4. The
  // label drops the decimals of a whole number.
  rating->slider->SetValue(0.75f);
  EXPECT_FLOAT_EQ(rating->currentValue, 4);
  EXPECT_EQ(rating->ratingLabel->text(), "4");
  Press(rating->okButton);
  EXPECT_EQ(got, (std::vector<float>{4}));
  // Opened with a fresh start value of 2. Cancel must raise only its own counter, so got keeps the
  // single 4 from before.
  manager->RatingDialog("Rate", 2, 1, 5, 5, [&](float v) { got.push_back(v); }, [&] { ++cancels; });
  Press(rating->cancelButton);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(got.size(), 1u);
}

// --- The standard dialog overlay and the hint highlight ---------------------------------------------------

TEST_F(DialogTest, Dialogs_Overlay_SavesAndRestoresTheSelectionAndHoldsItClearMeanwhile) {
  MakeDialog();
  // Each counter stands for a scene event fired by name, so one click means the event went out
  // exactly once.
  ClickCounter* up = CodeEvent("ActivateStandardDialog");
  ClickCounter* down = CodeEvent("DeactivateStandardDialog");
  SceneObject* b1 = MakeButton(&below->gameObject(), "B1");
  // Gives the screen a selection of its own, which the overlay must put aside and bring back.
  below->defaultButton = b1;
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  below->EnableScreen();
  ASSERT_EQ(VantorManager::SelectedObject(), b1);
  VantorManager::ActivateStandardUIDialog();
  EXPECT_TRUE(VantorManager::IsStandardDialogActive());
  EXPECT_EQ(up->clicks, 1);
  // Opened before the step, because the warning comes from the frame update and not from the
  // activation call.
  LogCapture log;
  Step();
  // The update clears the selection while the overlay is up. The earlier one has to be remembered
  // apart from it, since b1 returns as soon as the overlay is deactivated, with no further step.
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Standard dialog activated. This should be handled better."));
  VantorManager::DeactivateStandardUIDialog();
  EXPECT_FALSE(VantorManager::IsStandardDialogActive());
  EXPECT_EQ(down->clicks, 1);
  EXPECT_EQ(VantorManager::SelectedObject(), b1);
}

// Adds the hint overlay and a target for it to point at. MakeHint takes the place of MakeDialog in
// these tests, so the dialog and the screen below it stay null.
class HintTest : public DialogTest {
protected:
  SceneObject* target = nullptr;
  void MakeHint() {
    SceneObject* overlay = Child(rootAnchor, "Hint");
    // Hidden from the start, so that showing it is the work of DoScreenHighlight. The counter
    // added next records the click message which the overlay itself receives when it is shown.
    overlay->SetActive(false);
    overlay->AddComponent<ClickCounter>();
    manager->hintHighlight_Parent = overlay;
    manager->hintHighlight_Scale = Child(overlay, "Scale");
    manager->hintHighlight_CircleParent = Child(overlay, "Circle");
    manager->circleTex = Child(overlay, "CircleTex")->AddComponent<engine::UITexture>();
    manager->hintHighlight_Ok = ButtonWithLabel(overlay, "HintOK", "OK");
    manager->hintHighlight_Text = Child(overlay, "Text")->AddComponent<engine::UILabel>();
    // Target and overlay share the same parent. The circle can therefore be checked against the
    // target's own local position.
    target = Child(rootAnchor, "Target", {120, -40, 0});
  }
};

TEST_F(HintTest, Dialogs_Hint_ShowsOverTheTargetAndItsOKEndsIt) {
  MakeHint();
  ClickCounter* down = CodeEvent("DeactivateStandardDialog");
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  manager->DoScreenHighlight(target, "Steer here", true, 0.5f);
  SceneObject* overlay = manager->hintHighlight_Parent.Get();
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_EQ(overlay->GetComponent<ClickCounter>()->clicks, 1);
  EXPECT_TRUE(VantorManager::isShowingHighlight);
  EXPECT_EQ(manager->hintHighlight_CircleParent->transform().localPosition(), engine::Vector3(120, -40, 0));
  const engine::Rect uv = manager->circleTex->uvRect();
  // The texture area is 8 wide and starts at -3.5, so it reaches to 4.5 and its middle is 0.5. The
  // circle thus stays centred whatever the width.
  EXPECT_FLOAT_EQ(uv.width, 8);
  EXPECT_FLOAT_EQ(uv.x, -3.5f);
  EXPECT_EQ(manager->hintHighlight_Scale->transform().localScale(), engine::Vector3(4, 4, 1));
  EXPECT_EQ(manager->hintHighlight_Text->text(), "Steer here");
  EXPECT_EQ(VantorManager::SelectedObject(), manager->hintHighlight_Ok.Get());
  // Pressing OK ends the highlight by the same visible effects as ending it from code: overlay
  // off, flag cleared, and the deactivation event fired once.
  Press(manager->hintHighlight_Ok);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_FALSE(VantorManager::isShowingHighlight);
  EXPECT_EQ(down->clicks, 1);
}

TEST_F(HintTest, Dialogs_Hint_WithoutOKSelectsNothingAndStaysUntilEnded) {
  MakeHint();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  // The third argument decides whether OK is offered. Without it the player has nothing to select,
  // so the hint has to be ended by EndScreenHighlight.
  manager->DoScreenHighlight(target, "Abilities", false, 0.6f);
  EXPECT_FALSE(manager->hintHighlight_Ok->activeSelf());
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
  // Sixty frames without input show that the hint has no time limit of its own.
  Step(60);
  EXPECT_TRUE(VantorManager::isShowingHighlight);
  manager->EndScreenHighlight();
  EXPECT_FALSE(VantorManager::isShowingHighlight);
}

// --- The login dialog -------------------------------------------------------------------------------------

TEST_F(DialogTest, Dialogs_Login_SignsInWithTheTypedNameAndShowsAFailureReason) {
  auto* login = MakeScreen<VantorScreen_Login>("Login");
  SceneObject* l = &login->gameObject();
  // The message label and the user name field are not assigned to the screen, unlike the password
  // field and the buttons. Their object names matter, so keep them as they are.
  Child(l, "Login_Msg")->AddComponent<engine::UILabel>();
  Child(l, "Login_Username")->AddComponent<engine::UITextField>();
  login->passwordInput = Child(l, "Login_Password")->AddComponent<engine::UITextField>();
  login->login_btn = ButtonWithLabel(l, "Login", "LOG IN");
  login->offline_btn = ButtonWithLabel(l, "Offline", "OFFLINE");
  Begin();
  LogCapture log;
  // Without a sign-in function the dialog cannot do its work, so the call only logs an error and
  // the screen stays hidden.
  login->DoLoginDialog("", "", nullptr, [] {});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bad function call to DoLoginDialog"));
  EXPECT_FALSE(l->activeSelf());

  std::vector<std::string> attempts;
  bool cancelled = false;
  // Stands in for the account service and answers before it returns, so each outcome can be
  // checked right after the call. It must use exactly one of ok and fail for an attempt.
  auto signIn = [&](const std::string& user, const std::string& pass, std::function<void()> ok,
                    std::function<void(const std::string&)> fail) {
    attempts.push_back(user + ":" + pass);
    if (pass == "right") {
      ok();
    } else {
      fail("Wrong password.");
    }
  };
  // Name and password are both given, so an attempt is made at once, before any button is pressed.
  login->DoLoginDialog("pilot", "wrong", signIn, [&] { cancelled = true; });
  EXPECT_EQ(attempts, (std::vector<std::string>{"pilot:wrong"}));
  auto* msg = l->transform().Find("Login_Msg")->gameObject().GetComponent<engine::UILabel>();
  EXPECT_EQ(msg->text(), "Wrong password.");
  EXPECT_EQ(login->passwordInput->inputType, engine::UIInputType::Password);
  // The offline button runs the last callback passed to DoLoginDialog and makes no sign-in
  // attempt.
  Press(login->offline_btn);
  EXPECT_TRUE(cancelled);
  login->passwordInput->SetValue("right");
  Press(login->login_btn);
  // Only the password was typed again. The name "pilot" must have stayed in its field from the
  // opening call.
  EXPECT_EQ(attempts.back(), "pilot:right");
  EXPECT_FALSE(l->activeSelf());
}

}  // namespace
}  // namespace ui_test
