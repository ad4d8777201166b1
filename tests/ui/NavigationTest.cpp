// Controller and keyboard navigation: the selection remembered per screen, the touch scheme, controller
// mode from the menu axes, the selection stack and lock, selection forwarding, the back key, tabs and
// horizontal paging.
#include <gtest/gtest.h>

#include "engine/input/Input.h"

#include "UiFixture.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UITextField.h"
#include "ui/HorizontalBrowserInput.h"
#include "ui/IHorizontalDraggable.h"
#include "ui/Vantor_SelectionPropagator.h"
#include "ui/Vantor_SpecialKeyBinding.h"
#include "ui/Vantor_Tab.h"
#include "ui/Vantor_TabManager.h"

namespace ui_test {
namespace {

using engine::InputScript;
using engine::KeyCode;
using engine::SceneObject;
using engine::UICamera;
using engine::UIControlScheme;

// Shared base for the navigation tests: two probe screens with selectable buttons, on top of the
// world, scripted input and screen manager that UiTest builds. A test adds its objects first, then
// calls Begin, then picks a control scheme and opens screens, and reads the result from the static
// selection on VantorManager. That selection belongs to the process, not to the fixture, and
// UiTest resets it before and after each test, so nothing carries over.
class NavigationTest : public UiTest {
protected:
  // Null until TwoScreens runs; a test that builds its own scene, such as the tab test, must not
  // use these pointers.
  ProbeScreen* a = nullptr;
  ProbeScreen* b = nullptr;
  SceneObject *a1 = nullptr, *a2 = nullptr, *b1 = nullptr;

  // Call before Begin, so that the manager's set-up finds both screens. Screen a gets two buttons,
  // so a remembered choice (a2) can be told from the default (a1); b needs only its default.
  void TwoScreens() {
    a = MakeScreen<ProbeScreen>("A");
    b = MakeScreen<ProbeScreen>("B");
    a1 = MakeButton(&a->gameObject(), "A1");
    a2 = MakeButton(&a->gameObject(), "A2");
    b1 = MakeButton(&b->gameObject(), "B1");
    a->defaultButton = a1;
    b->defaultButton = b1;
  }
};

TEST_F(NavigationTest, Navigation_Memory_EachScreenGetsItsSelectionBackWhenItIsOnTopAgain) {
  TwoScreens();
  Begin();
  // Set before the screen opens, because under the touch scheme opening a screen selects nothing
  // and the check for a1 would fail.
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  a->EnableScreen();
  EXPECT_EQ(VantorManager::SelectedObject(), a1);
  VantorManager::SetSelectedObject(a2);
  b->EnableScreen();
  EXPECT_EQ(VantorManager::SelectedObject(), b1);
  EXPECT_EQ(a->lastSelectedObject.Get(), a2);
  b->OnScreenExit();
  b->gameObject().SetActive(false);
  EXPECT_EQ(VantorManager::SelectedObject(), a2);
  // The reset drops what a remembers but leaves the current selection at a2. A second trip through
  // b must therefore end on a2 again and not on the default a1.
  a->ResetDefaultSelection();
  b->EnableScreen();
  b->OnScreenExit();
  // A selection outside the screen is not remembered there.
  EXPECT_EQ(VantorManager::SelectedObject(), a2);
}

TEST_F(NavigationTest, Navigation_Touch_SelectingIsIgnoredAndClearingIsCarriedOut) {
  TwoScreens();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  a->EnableScreen();
  // Asserted rather than expected: the next check, that a1 is still selected, proves that a2 was
  // ignored only if a1 was selected to begin with.
  ASSERT_EQ(VantorManager::SelectedObject(), a1);
  UICamera::SetCurrentScheme(UIControlScheme::Touch);
  VantorManager::SetSelectedObject(a2);
  EXPECT_EQ(VantorManager::SelectedObject(), a1);
  VantorManager::SetSelectedObject(nullptr);
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
  // Nor does a screen select anything when it opens.
  b->EnableScreen();
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
}

TEST_F(NavigationTest, Navigation_Touch_AControlWithoutKeyNavigationCountsAsNoSelection) {
  TwoScreens();
  Begin();
  // Child makes a bare object, without the UIKeyNavigation that MakeButton adds. It is selected
  // through UICamera directly, so the check is on how the manager reads the selection, not on how
  // it sets one.
  SceneObject* plain = Child(&a->gameObject(), "Plain");
  UICamera::SetSelectedObject(plain);
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
}

TEST_F(NavigationTest, Navigation_ControllerMode_AStickPushEntersOnceAndSelectsTheRememberedControl) {
  TwoScreens();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Touch);
  a->EnableScreen();
  // Differs from the default a1, so the check below shows that the remembered control wins over
  // the default.
  VantorManager::lastKeyboardSelectedObject = a2;
  ASSERT_EQ(VantorManager::SelectedObject(), nullptr);
  InputScript s;
  // UpArrow is bound to "Up", the positive side of the "Vert" axis, so this key stands in for a
  // stick push. It stays down for ten frames.
  s.At(0).Press(KeyCode::UpArrow).At(10).Release(KeyCode::UpArrow);
  mInput->SetScript(std::move(s));
  Step();
  EXPECT_EQ(UICamera::currentScheme(), UIControlScheme::Controller);
  EXPECT_EQ(VantorManager::SelectedObject(), a2);
  // Held: no new change of the axes, so no second entry even when the selection goes away.
  VantorManager::SetSelectedObject(nullptr);
  // One frame has run and five more make six, so the key, released only at frame 10, is still down
  // throughout.
  Step(5);
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
}

TEST_F(NavigationTest, Navigation_ControllerMode_ARememberedControlOutsideTheTopScreenGivesWayToItsDefault) {
  TwoScreens();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Touch);
  a->EnableScreen();
  b->EnableScreen();
  // a2 belongs to a, which b now covers, so it may not be selected and b's default b1 must be
  // taken.
  VantorManager::lastKeyboardSelectedObject = a2;
  manager->SetControllerModeEnabled(true);
  EXPECT_EQ(VantorManager::SelectedObject(), b1);
  // Asked again with a selection in place: nothing to do.
  VantorManager::SetSelectedObject(nullptr);
  // b1 lies in the top screen and is also its default, so both ways of choosing a control lead to
  // it here.
  VantorManager::lastKeyboardSelectedObject = b1;
  manager->SetControllerModeEnabled(true);
  EXPECT_EQ(VantorManager::SelectedObject(), b1);
  manager->SetControllerModeEnabled(false);
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
}

TEST_F(NavigationTest, Navigation_ControllerMode_HidesTheCursorOnlyWhenAskedTo) {
  TwoScreens();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Touch);
  a->EnableScreen();
  engine::Input::SetCursorVisible(true);
  manager->cursorFollowsControllerMode = false;  // a development build leaves the cursor alone
  manager->SetControllerModeEnabled(true);
  EXPECT_TRUE(engine::Input::cursorVisible());
  manager->SetControllerModeEnabled(false);

  manager->cursorFollowsControllerMode = true;  // a release build
  // Back to touch, so that the second entry starts from the same scheme as the first and only the
  // flag differs.
  UICamera::SetCurrentScheme(UIControlScheme::Touch);
  manager->SetControllerModeEnabled(true);
  EXPECT_FALSE(engine::Input::cursorVisible());
  manager->SetControllerModeEnabled(false);
  EXPECT_TRUE(engine::Input::cursorVisible());
}

TEST_F(NavigationTest, Navigation_ControllerMode_TheConfigureShipButtonCountsAsPartOfTheEndOfRunScreen) {
  auto* gameOver = MakeScreen<VantorScreen_GameOver>("Screen_GameOver");
  auto* objectives = MakeScreen<VantorScreen_ObjectivesPanel>("Objectives");
  SceneObject* configure = MakeButton(&objectives->gameObject(), "ConfigureShip");
  // The button sits under the objectives panel, not under the end-of-run screen. The manager needs
  // both screen references to link the two, and without that link the button would count as
  // outside the top screen.
  objectives->configureShipBtn = configure;
  manager->screen_Objectives = objectives;
  manager->screen_GameOver = gameOver;
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Touch);
  gameOver->EnableScreen();
  // Shown through its object instead of EnableScreen; the end-of-run screen is the one opened as a
  // screen.
  objectives->gameObject().SetActive(true);
  VantorManager::lastKeyboardSelectedObject = configure;
  manager->SetControllerModeEnabled(true);
  EXPECT_EQ(VantorManager::SelectedObject(), configure);
}

TEST_F(NavigationTest, Navigation_SelectionStack_PopSkipsGoneEntriesAndFallsBackToTheTopScreen) {
  TwoScreens();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  a->EnableScreen();
  VantorManager::SetSelectedObject(a2);
  // The stack now holds a2, and the second push puts the short-lived button above it. One pop must
  // drop the destroyed entry, go on to a2 and leave the stack empty.
  VantorManager::PushSelectedObject();
  SceneObject* gone = MakeButton(&a->gameObject(), "Gone");
  VantorManager::SetSelectedObject(gone);
  VantorManager::PushSelectedObject();
  engine::DestroyImmediate(gone);
  // Clears the selection, so that a2 can only come back through the pop.
  VantorManager::SetSelectedObject(nullptr);
  VantorManager::PopSelectedObject();
  EXPECT_EQ(VantorManager::SelectedObject(), a2);
  EXPECT_TRUE(VantorManager::selectionStack.empty());

  SceneObject* gone2 = MakeButton(&a->gameObject(), "Gone2");
  VantorManager::SetSelectedObject(gone2);
  VantorManager::PushSelectedObject();
  engine::DestroyImmediate(gone2);
  // Without this the screen could hand back a remembered control; with its memory dropped, the
  // fallback has to be the default a1.
  a->ResetDefaultSelection();
  VantorManager::PopSelectedObject();
  EXPECT_TRUE(VantorManager::selectionStack.empty());
  EXPECT_EQ(VantorManager::SelectedObject(), a1);
}

TEST_F(NavigationTest, Navigation_Lock_HoldsTheSelectionOnOneButtonUntilUnlocked) {
  TwoScreens();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  a->EnableScreen();
  auto* nav = a1->GetComponent<engine::UIKeyNavigation>();
  // Two links, one within the screen and one to another screen, show that the lock cuts both.
  // Otherwise a direction key could move the selection off the locked button.
  nav->onDown = a2;
  nav->onRight = b1;
  // Fixes the starting state, so that the disabled collider seen below is the work of the lock.
  a2->GetComponent<engine::BoxCollider>()->SetEnabled(true);
  manager->LockSelectionToButton(a1);
  EXPECT_EQ(VantorManager::SelectedObject(), a1);
  EXPECT_FALSE(nav->onDown);
  EXPECT_FALSE(nav->onRight);
  EXPECT_FALSE(a2->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_TRUE(a1->GetComponent<engine::BoxCollider>()->enabled());
  // A second lock of the same button saves its cleared links; only the last lock's links come back.
  manager->LockSelectionToButton(a1);
  // The first lock saved the link to a2, but the second overwrote it with an empty one, so
  // unlocking puts back an empty onDown. The colliders do come back, and the list of disabled ones
  // is emptied.
  manager->UnlockButtonSelection();
  EXPECT_FALSE(nav->onDown);
  EXPECT_TRUE(a2->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_TRUE(manager->lockedButtonTempDisabledColliders.empty());

  manager->LockSelectionToButton(a1);
  nav->onDown = nullptr;
  manager->UnlockButtonSelection();
  manager->UnlockButtonSelection();  // nothing locked: nothing happens
  SceneObject* bare = Child(&a->gameObject(), "Bare");
  manager->LockSelectionToButton(bare);  // no key navigation: nothing happens
  EXPECT_FALSE(manager->lockedButtonSelection);
}

TEST_F(NavigationTest, Navigation_Lock_UnlockingAfterTheLockedButtonWentStillFreesTheOthers) {
  TwoScreens();
  Begin();
  a->EnableScreen();
  SceneObject* locked = MakeButton(&a->gameObject(), "Locked");
  manager->LockSelectionToButton(locked);
  // The lock still refers to this button, so unlocking has to cope with a target that is gone and
  // still re-enable the colliders of a1 and a2. The local pointer must not be used from here on.
  engine::DestroyImmediate(locked);
  manager->UnlockButtonSelection();
  EXPECT_TRUE(a1->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_TRUE(a2->GetComponent<engine::BoxCollider>()->enabled());
}

TEST_F(NavigationTest, Navigation_Propagator_HandsTheSelectionToTheFirstShownControl) {
  TwoScreens();
  Begin();
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  a->EnableScreen();
  SceneObject* frame = MakeButton(&a->gameObject(), "Frame");
  auto* p = frame->AddComponent<Vantor_SelectionPropagator>();
  // First in the list but hidden, so the propagator must pass over it. No frame is stepped before
  // the check: the forwarding has taken effect by the time the selection is read.
  a1->SetActive(false);
  p->objectList = {a1, a2};
  VantorManager::SetSelectedObject(frame);
  EXPECT_EQ(VantorManager::SelectedObject(), a2);
}

// --- The back key ------------------------------------------------------------------------------------------

class BackKeyTest : public NavigationTest {
protected:
  int clicks = 0, presses = 0, releases = 0;
  SceneObject* back = nullptr;
  // Gives the screen a button bound to the back key and counts its clicks, presses and releases
  // separately. Call it before Begin, and once per test, since the counters and the back pointer
  // are shared.
  void BackButtonOn(VantorScreen_Base* screen) {
    back = MakeButton(&screen->gameObject(), "Back");
    back->AddComponent<Vantor_SpecialKeyBinding>();
    engine::UIDelegates::Add(back->GetComponent<engine::UIButton>()->onClick,
                             engine::UIDelegate([this](SceneObject*) { ++clicks; }));
    // The conditional yields the counter itself, not a copy, so the increment lands on presses or
    // releases.
    engine::UIEventListener::Get(back)->onPress = [this](SceneObject*, bool down) { ++(down ? presses : releases); };
  }
};

TEST_F(BackKeyTest, Navigation_BackKey_AHeldEscapePressesOnceAndClicksOnceOnRelease) {
  TwoScreens();
  BackButtonOn(a);
  Begin();
  a->EnableScreen();
  // Input can be off for a moment around a screen change, so time passes before the first key.
  StepSeconds(0.5f);
  InputScript s;
  // Down for twenty frames: a binding that fired on each held frame would count about twenty
  // presses instead of one.
  s.At(0).Press(KeyCode::Escape).At(20).Release(KeyCode::Escape);
  Run(std::move(s));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 1);
  // The action of the remapping layer does it too.
  Tap(KeyCode::Backspace);
  EXPECT_EQ(clicks, 2);
}

TEST_F(BackKeyTest, Navigation_BackKey_OnlyWhileItsScreenIsOnTopTheInputIsOnAndNoFieldIsTypedInto) {
  TwoScreens();
  BackButtonOn(a);
  Begin();
  a->EnableScreen();
  b->EnableScreen();
  StepSeconds(0.5f);
  // The button is on a while b is on top, so the key must not reach it.
  Tap(KeyCode::Escape);
  EXPECT_EQ(clicks, 0);
  b->OnScreenExit();
  Tap(KeyCode::Escape);  // the input is off for a moment after leaving
  EXPECT_EQ(clicks, 0);
  StepSeconds(0.3f);
  // Backspace is "MenuBack" here, and a field being typed into keeps it.
  SceneObject* field = Child(&a->gameObject(), "Field");
  field->AddComponent<engine::UITextField>()->SetValue("abc");
  field->AddComponent<engine::UIKeyNavigation>();
  // Selecting the field is what makes it the one being typed into; clearing the selection below
  // frees Backspace for the button again.
  UICamera::SetSelectedObject(field);
  Tap(KeyCode::Backspace);
  EXPECT_EQ(clicks, 0);
  UICamera::SetSelectedObject(nullptr);
  Tap(KeyCode::Backspace);
  EXPECT_EQ(clicks, 1);
}

TEST_F(BackKeyTest, Navigation_BackKey_OneBindingActsPerFrame) {
  TwoScreens();
  BackButtonOn(a);
  SceneObject* second = MakeButton(&a->gameObject(), "Back2");
  second->AddComponent<Vantor_SpecialKeyBinding>();
  int secondClicks = 0;
  // The lambda holds the local counter by reference, so the button must not be clicked after the
  // test body ends.
  engine::UIDelegates::Add(second->GetComponent<engine::UIButton>()->onClick,
                           engine::UIDelegate([&](SceneObject*) { ++secondClicks; }));
  Begin();
  a->EnableScreen();
  StepSeconds(0.5f);
  Tap(KeyCode::Escape);
  // Both buttons are on the top screen and see the same key press. The sum checks that exactly one
  // acts without fixing which; a shared static, lastInputFrame, is reset between tests for this
  // binding.
  EXPECT_EQ(clicks + secondClicks, 1);
}

// --- Tabs ----------------------------------------------------------------------------------------------

TEST_F(NavigationTest, Navigation_Tabs_TheActiveTabComesToTheFrontAndShowsItsPage) {
  Begin();
  SceneObject* bar = Child(rootAnchor, "Tabs");
  // Kept inactive while the tabs are added, so that the manager starts with its full list and its
  // default index.
  bar->SetActive(false);
  auto* tabs = bar->AddComponent<Vantor_TabManager>();
  std::vector<Vantor_Tab*> tab;
  std::vector<SceneObject*> pages;
  for (int i = 0; i < 2; ++i) {
    SceneObject* t = MakeButton(bar, "Tab" + std::to_string(i));
    t->GetComponent<engine::UISprite>()->SetDepth(5);
    SceneObject* label = Child(t, "Label");
    label->AddComponent<engine::UILabel>()->SetDepth(6);
    tab.push_back(t->AddComponent<Vantor_Tab>());
    pages.push_back(Child(rootAnchor, "Page" + std::to_string(i)));
    tab.back()->page = pages.back();
    tabs->tabs.emplace_back(tab.back());
  }
  // The pages start the wrong way round, page 0 hidden and page 1 shown, so both checks below need
  // the manager to act.
  pages[0]->SetActive(false);
  tabs->defaultTabIdx = 0;
  bar->SetActive(true);
  Step();
  EXPECT_EQ(tab[0]->manager.Get(), tabs);
  EXPECT_TRUE(pages[0]->activeSelf());
  EXPECT_FALSE(pages[1]->activeSelf());
  // Depths are moved as a group and keep their spacing. The sprite and label start at 5 and 6; the
  // active tab's go to 2 and 3, the inactive tab's to -1 and 0, so the label stays one above its
  // sprite.
  EXPECT_EQ(tab[0]->gameObject().GetComponent<engine::UISprite>()->depth(), 2);
  EXPECT_EQ(tab[1]->gameObject().GetComponent<engine::UISprite>()->depth(), -1);
  EXPECT_EQ(tab[1]->gameObject().transform().Find("Label")->gameObject().GetComponent<engine::UILabel>()->depth(), 0);

  // Sends the message that a click would deliver, so the tab itself has to pass the activation on
  // to its manager.
  engine::UICamera::Notify(&tab[1]->gameObject(), "OnClick");
  EXPECT_TRUE(pages[1]->activeSelf());
  EXPECT_FALSE(pages[0]->activeSelf());
  EXPECT_EQ(tab[1]->gameObject().GetComponent<engine::UISprite>()->depth(), 2);
  // Twice: the depths stay.
  tabs->ActivateTab(tab[1]);
  EXPECT_EQ(tab[1]->gameObject().GetComponent<engine::UISprite>()->depth(), 2);
  EXPECT_EQ(tab[1]->gameObject().transform().Find("Label")->gameObject().GetComponent<engine::UILabel>()->depth(), 3);
}

// --- Horizontal paging -----------------------------------------------------------------------------------

class Carousel : public engine::Component, public IHorizontalDraggable {
  ENGINE_COMPONENT(Carousel)
  engine::Vector3 last{-1, -1, -1};
  // Tells "called with zero" from "not called". For the same reason the last offset starts at -1
  // on each axis, a value that the swipes below do not produce.
  int updates = 0;
  void UpdateOffset(engine::Vector3 offset) override {
    last = offset;
    ++updates;
  }
};

class PagingTest : public NavigationTest {
protected:
  HorizontalBrowserInput* paging = nullptr;
  Carousel* carousel = nullptr;
  // The carousel sits on the same object as the listening screen and is not handed to the paging
  // component by the test. The wait at the end lets the screen's opening pass before any pointer
  // or stick input.
  void Prepare() {
    TwoScreens();
    carousel = a->gameObject().AddComponent<Carousel>();
    paging = Child(&a->gameObject(), "Paging")->AddComponent<HorizontalBrowserInput>();
    paging->listener = a;
    Begin();
    a->EnableScreen();
    StepSeconds(0.5f);
  }
  // Drags from the middle of the 1280 x 720 view by dx pixels in two equal moves, then lets go.
  // For dx = -200 the pointer goes from 640 to 540 to 440. Run adds a frame after the script, so
  // the release has been handled on return.
  void Swipe(float dx) {
    InputScript s;
    s.At(0).MouseMove({640, 360}).At(1).MouseButton(0, true).At(2).MouseMove({640 + dx / 2, 360});
    s.At(3).MouseMove({640 + dx, 360}).At(4).MouseButton(0, false);
    Run(std::move(s));
  }
};

TEST_F(PagingTest, Navigation_Paging_ASwipeOfMoreThan200PixelsPagesTheOtherWay) {
  Prepare();
  // Exactly 200 pixels is not enough, since the limit must be exceeded; one pixel more pages
  // right. After the release the carousel is back at offset zero.
  Swipe(-200);
  EXPECT_EQ(a->right + a->left, 0);
  EXPECT_EQ(carousel->last, engine::Vector3(0, 0, 0));
  Swipe(-201);
  EXPECT_EQ(a->right, 1);
  Swipe(250);
  EXPECT_EQ(a->left, 1);
}

TEST_F(PagingTest, Navigation_Paging_TheCarouselFollowsTheHeldPointer) {
  Prepare();
  InputScript s;
  // The pointer moves by -100 across and 40 in the other axis, and only the horizontal part
  // reaches the carousel, giving (-100, 0, 0). The button is never released, so the offset is read
  // in mid-drag.
  s.At(0).MouseMove({600, 300}).At(1).MouseButton(0, true).At(2).MouseMove({500, 340});
  mInput->SetScript(std::move(s));
  Step(4);
  EXPECT_EQ(carousel->last, engine::Vector3(-100, 0, 0));
}

TEST_F(PagingTest, Navigation_Paging_AHeldStickPagesAtOnceThenEveryHalfSecond) {
  Prepare();
  InputScript s;
  // Past the dead zone this reads 0.875.
  s.At(0).ConnectController(1, "Pad").At(1).ControllerAxis(1, engine::ControllerAxis::LeftX, 0.9f);
  // The fixture binds "Right" to the keyboard only, so it is defined again with the stick. "Horiz"
  // is built from "Left" and "Right" and so picks the stick up.
  engine::InputMap::Get().DefineButton("Right", "RightArrow", "Joy Axis 1+");
  mInput->SetScript(std::move(s));
  // Frame 0 connects the controller and frame 1 moves the stick, so the first page comes with no
  // delay.
  Step(2);
  EXPECT_EQ(a->right, 1);
  StepSeconds(0.45f);
  EXPECT_EQ(a->right, 1);
  StepSeconds(0.1f);
  EXPECT_EQ(a->right, 2);
  // About 1.65 seconds after the first page the repeats at 0.5, 1.0 and 1.5 seconds have passed,
  // which makes four pages in all.
  StepSeconds(1.1f);
  EXPECT_EQ(a->right, 4);
}

TEST_F(PagingTest, Navigation_Paging_AtExactlyThreeQuartersTheStickNeverPages) {
  Prepare();
  InputScript s;
  // Past the dead zone this reads exactly 0.75.
  s.At(0).ConnectController(1, "Pad").At(1).ControllerAxis(1, engine::ControllerAxis::LeftX, 0.8f);
  engine::InputMap::Get().DefineButton("Right", "RightArrow", "Joy Axis 1+");
  mInput->SetScript(std::move(s));
  Step(2);
  // Compared exactly, which works because 0.75 has an exact float value. If the reading were
  // slightly lower, the test would pass without touching the limit itself.
  ASSERT_EQ(VKAInput::GetAxis("Horiz"), 0.75f);
  // Long enough for several half-second repeats, so a late page would show as well.
  StepSeconds(2);
  EXPECT_EQ(a->right, 0);
}

TEST_F(PagingTest, Navigation_Paging_ADragBegunUnderAnotherScreenIsIgnored) {
  Prepare();
  b->EnableScreen();
  InputScript s;
  // Moves 340 pixels, well past the 200 needed, so only the screen on top at the press can be what
  // stops the paging.
  s.At(0).MouseMove({640, 360}).At(1).MouseButton(0, true).At(2).MouseMove({300, 360});
  mInput->SetScript(std::move(s));
  Step(4);
  // Screen b leaves while the button is still down, so the release happens with a on top again.
  // The drag must still not count for a, and the carousel must not have moved at any point.
  b->OnScreenExit();
  b->gameObject().SetActive(false);
  InputScript r;
  r.At(0).MouseButton(0, false);
  Run(std::move(r));
  EXPECT_EQ(a->right, 0);
  EXPECT_EQ(carousel->updates, 0);
}

}  // namespace
}  // namespace ui_test
