// [App][FirstStart] A first start as a player meets it, by keyboard only, by pad only (connected at start)
// and by mouse only: the game's own scenes driven by scripted input, never by calling handlers. Each goes
// through the splash, the terms panel, Accept, a move down the menu and a dialog opened and answered, and
// after every step the selected control (when there is one) is shown and on top, where a click at its
// centre would land. Then the back keys on each dialog layout, and Escape, which quits only without one.
#include <gtest/gtest.h>

#include "GameStartFixture.h"
#include "engine/render/Camera.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIKeyNavigation.h"

using engine::KeyCode;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

namespace {

constexpr int kPadA = 0, kPadB = 1, kPadDown = 12;

class FirstStart : public app_test::GameStart {
protected:
  SceneObject* Row(int i) { return &launch->modeListContainerGrid->transform().GetChild(i)->gameObject(); }
  SceneObject* Accept() { return &launch->acceptTerms->gameObject(); }
  VantorScreen_GenericDialog* Dialog() { return screens->dialogScreen.Get(); }

  // The selection, if any, is a control the player can see and reach: shown, inside the topmost screen, and
  // what a click at its centre would hit. `required`: keyboard and pad always have one once they are used.
  void ExpectSelectionShownAndOnTop(const char* step, bool required) {
    SCOPED_TRACE(step);
    SceneObject* sel = VantorManager::SelectedObject();
    SceneObject* toolkit = engine::UICamera::selectedObject();
    if (!sel) {
      EXPECT_FALSE(required) << "nothing is selected";
      EXPECT_TRUE(!toolkit || !toolkit->GetComponent<engine::UIKeyNavigation>())
          << "the toolkit's selection " << toolkit->name() << " is not the manager's";
      return;
    }
    EXPECT_EQ(toolkit, sel) << "the toolkit and the manager agree";
    EXPECT_TRUE(sel->activeInHierarchy()) << sel->name() << " is hidden";
    VantorScreen_Base* top = VantorManager::TopMostScreen();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(sel->transform().IsChildOf(&top->transform()))
        << sel->name() << " is not in the topmost screen " << top->gameObject().name();
    engine::UICamera::Hit hit;
    ASSERT_TRUE(engine::UICamera::Raycast(ScreenPoint(sel), hit)) << "nothing under " << sel->name();
    EXPECT_TRUE(hit.object == sel || hit.object->transform().IsChildOf(&sel->transform()))
        << sel->name() << " is covered by " << hit.object->name();
  }
};

TEST_F(FirstStart, KeyboardOnly) {
  LogCapture quiet;
  Start();
  RunToLaunchScreen();
  ASSERT_TRUE(launch->privacyScreen->activeInHierarchy());
  ExpectSelectionShownAndOnTop("after the splash", false);

  Key(KeyCode::DownArrow);
  EXPECT_EQ(VantorManager::SelectedObject(), Accept()) << "the first key lands on the terms panel's Accept";
  ExpectSelectionShownAndOnTop("first key", true);

  Key(KeyCode::Return);
  EXPECT_FALSE(launch->privacyScreen->activeInHierarchy());
  EXPECT_EQ(SaveGame::GetInt("acceptedTerms", 0), 1);
  EXPECT_EQ(VantorManager::SelectedObject(), Row(0)) << "after Accept, the menu's default row";
  ExpectSelectionShownAndOnTop("Accept", true);

  Key(KeyCode::DownArrow);
  EXPECT_EQ(VantorManager::SelectedObject(), Row(1));
  ExpectSelectionShownAndOnTop("down the menu", true);

  // Holding C for three seconds resets the bindings and says so in a dialog.
  engine::InputScript hold;
  hold.At(0).Press(KeyCode::C).At(186).Release(KeyCode::C);
  Play(std::move(hold));
  ASSERT_TRUE(screens->DialogIsActive());
  EXPECT_EQ(VantorManager::SelectedObject(), Dialog()->okButton.Get());
  ExpectSelectionShownAndOnTop("dialog open", true);

  Key(KeyCode::Escape);
  EXPECT_FALSE(engine::Application::quitRequested()) << "Escape answers the dialog, it does not quit";
  EXPECT_FALSE(screens->DialogIsActive());
  EXPECT_EQ(VantorManager::SelectedObject(), Row(1)) << "back where the dialog found the menu";
  ExpectSelectionShownAndOnTop("dialog closed", true);

  Key(KeyCode::Escape);
  EXPECT_TRUE(engine::Application::quitRequested()) << "without a dialog Escape quits";
  engine::Application::ClearQuitRequest();
}

TEST_F(FirstStart, PadOnly_ConnectedAtStart) {
  LogCapture cap;
  Start();
  mInput->Queue(engine::InputEvent::ControllerAdded(kPad, "Xbox 360 Controller"));
  RunToLaunchScreen();
  ASSERT_EQ(VKAInput::CurrentProfileID(), "SDLStandard");
  ASSERT_TRUE(launch->privacyScreen->activeInHierarchy());
  EXPECT_EQ(VantorManager::SelectedObject(), Accept()) << "the splash hands the pad to Accept, not the rows behind";
  ExpectSelectionShownAndOnTop("after the splash", true);

  // Nothing leads from the panel to the menu behind it.
  Pad(kPadDown);
  EXPECT_EQ(VantorManager::SelectedObject(), Accept());
  ExpectSelectionShownAndOnTop("down on the panel", true);

  Pad(kPadA);
  EXPECT_FALSE(launch->privacyScreen->activeInHierarchy());
  EXPECT_FALSE(cap.Contains(LogLevel::Warning, "Entering a world is not built yet")) << "A pressed no hidden row";
  EXPECT_EQ(VantorManager::SelectedObject(), Row(0));
  ExpectSelectionShownAndOnTop("Accept", true);

  Pad(kPadDown);
  EXPECT_EQ(VantorManager::SelectedObject(), Row(1));
  ExpectSelectionShownAndOnTop("down the menu", true);

  // A question from the game, answered with B: its cancel.
  int ok = 0, cancelled = 0;
  screens->Dialog("Low Framerate", "Low framerate detected. Would you like to try low quality mode?",
                  DialogType::OK_CANCEL, [&] { ++ok; }, [&] { ++cancelled; });
  mWorld->Step();
  EXPECT_EQ(VantorManager::SelectedObject(), Dialog()->okButton.Get());
  ExpectSelectionShownAndOnTop("dialog open", true);

  Pad(kPadB);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(ok, 0);
  EXPECT_FALSE(screens->DialogIsActive());
  EXPECT_EQ(VantorManager::SelectedObject(), Row(1));
  ExpectSelectionShownAndOnTop("dialog closed", true);
}

TEST_F(FirstStart, MouseOnly) {
  LogCapture cap;
  Start();
  RunToLaunchScreen();
  ASSERT_TRUE(launch->privacyScreen->activeInHierarchy());
  ExpectSelectionShownAndOnTop("after the splash", false);

  // The panel's backdrop takes a click meant for the menu behind it.
  Click(Row(0));
  EXPECT_FALSE(cap.Contains(LogLevel::Warning, "Entering a world is not built yet")) << "Play was pressed";
  EXPECT_TRUE(launch->privacyScreen->activeInHierarchy());
  ExpectSelectionShownAndOnTop("click behind the panel", false);

  Click(Accept());
  EXPECT_FALSE(launch->privacyScreen->activeInHierarchy());
  EXPECT_EQ(SaveGame::GetInt("acceptedTerms", 0), 1);
  ExpectSelectionShownAndOnTop("Accept", false);

  Click(Row(1));
  ExpectSelectionShownAndOnTop("down the menu", false);

  int ok = 0;
  screens->Dialog("Notice.", "Something to read.", DialogType::OK, [&] { ++ok; });
  mWorld->Step();
  ExpectSelectionShownAndOnTop("dialog open", false);
  Click(Dialog()->okButton.Get());
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(screens->DialogIsActive());
  ExpectSelectionShownAndOnTop("dialog closed", false);
  EXPECT_FALSE(engine::Application::quitRequested());
}

TEST_F(FirstStart, BackKeys_AnswerADialogThroughItsCancelOrItsOnlyButton) {
  LogCapture quiet;
  Start();
  mInput->Queue(engine::InputEvent::ControllerAdded(kPad, "Xbox 360 Controller"));
  RunToLaunchScreen();
  Pad(kPadA);  // the terms
  ASSERT_FALSE(launch->privacyScreen->activeInHierarchy());

  struct Case {
    DialogType type;
    const char* answered;  // "ok", "cancel", or "" for a dialog that ignores the back keys
  };
  const Case cases[] = {
      {DialogType::OK, "ok"},         {DialogType::OK_CANCEL, "cancel"},     {DialogType::CANCEL, "cancel"},
      {DialogType::YES_NO, ""},       {DialogType::YES_NO_CANCEL, "cancel"}, {DialogType::YES_VIEW_CANCEL, "cancel"},
      {DialogType::NO_BUTTONS, ""},
  };
  for (const char* back : {"Escape", "B"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(back) + " on layout " + std::to_string(static_cast<int>(c.type)));
      std::string answer;
      screens->Dialog("Question", "Well?", c.type, [&] { answer += "ok"; }, [&] { answer += "cancel"; },
                      [&] { answer += "no"; });
      mWorld->Step();
      if (std::string(back) == "B") {
        Pad(kPadB);
      } else {
        Key(KeyCode::Escape);
      }
      EXPECT_EQ(answer, c.answered);
      EXPECT_EQ(screens->DialogIsActive(), std::string(c.answered).empty());
      EXPECT_FALSE(engine::Application::quitRequested()) << "never quits with a dialog open";
      engine::Application::ClearQuitRequest();
      screens->DialogClose();
      for (int i = 0; i < 20; ++i) mWorld->Step();
    }
  }

  // The rating dialog answers them through its Cancel.
  int rated = 0, cancelled = 0;
  screens->RatingDialog("Rate this world", 3, 1, 5, 5, [&](float) { ++rated; }, [&] { ++cancelled; });
  mWorld->Step();
  Key(KeyCode::Escape);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(rated, 0);
  EXPECT_FALSE(screens->DialogIsActive());
  EXPECT_FALSE(engine::Application::quitRequested());
  engine::Application::ClearQuitRequest();
}

// Under a display (Xvfb in CI), the same first start by pad and then by mouse, drawn and saved in the test's
// working folder: first-start-pad-menu.png (the terms accepted with A, a row down) and
// first-start-mouse-menu.png (the pointer over the third row, which lights up under it).
TEST_F(FirstStart, PadThenMouse_DrawnUnderADisplay) {
  std::unique_ptr<engine::RenderSystem> rs = WindowedRender();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  engine::RenderSystem* render = rs.get();
  LogCapture quiet;
  Start(std::move(rs));
  mInput->Queue(engine::InputEvent::ControllerAdded(kPad, "Xbox 360 Controller"));
  RunToLaunchScreen();
  auto save = [&](const char* file) { SavePicture(*render, file); };
  Pad(kPadA);
  Pad(kPadDown);
  ASSERT_FALSE(launch->privacyScreen->activeInHierarchy());
  EXPECT_EQ(VantorManager::SelectedObject(), Row(1));
  save("first-start-pad-menu.png");

  engine::InputScript s;
  s.At(0).MouseMove(ScreenPoint(Row(2)));
  Play(std::move(s));
  engine::UICamera::Hit hit;
  ASSERT_TRUE(engine::UICamera::Raycast(ScreenPoint(Row(2)), hit));
  EXPECT_TRUE(hit.object == Row(2) || hit.object->transform().IsChildOf(&Row(2)->transform()));
  save("first-start-mouse-menu.png");
}

}  // namespace
