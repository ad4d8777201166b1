// The screen manager: the screen stack, opening and leaving screens with their tweens and input pauses,
// code events, the mapping of game states to screens, going back to the root launch screen, and set-up.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/widgets/UIPlayTween.h"
#include "engine/widgets/UITween.h"

namespace ui_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

class ScreenStackTest : public UiTest {};

// Leaving takes b off the stack and tells the screen beneath that it is topmost again. Only the
// stack and that notification are OnScreenExit's work, so visibility is checked apart from them.
TEST_F(ScreenStackTest, Screens_Stack_OpenPushesAndLeavingRevealsTheScreenBelow) {
  auto* a = MakeScreen<ProbeScreen>("A");
  auto* b = MakeScreen<ProbeScreen>("B");
  Begin();
  a->EnableScreen();
  b->EnableScreen();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a, b}));
  EXPECT_EQ(VantorManager::TopMostScreen(), b);
  // The count is read just before b leaves, so the later check measures this exit alone, whatever
  // the openings added to it.
  const int aTopmost = a->topmost;
  b->OnScreenExit();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a}));
  EXPECT_EQ(a->topmost, aTopmost + 1);
  // Leaving does not hide: the caller or the closing tween does.
  EXPECT_TRUE(b->gameObject().activeSelf());
}

// Opening does not look for an entry that is already there, so the stack may hold the same screen
// twice. A single exit has to clear both entries, {a, b, b} to {a}, and a must hear about it once,
// not once for each entry removed.
TEST_F(ScreenStackTest, Screens_Stack_AScreenOpenedTwiceIsPoppedTwiceAndTheOneBelowToldOnce) {
  auto* a = MakeScreen<ProbeScreen>("A");
  auto* b = MakeScreen<ProbeScreen>("B");
  Begin();
  a->EnableScreen();
  b->EnableScreen();
  b->EnableScreen();  // already open: pushed again
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a, b, b}));
  const int aTopmost = a->topmost;
  b->OnScreenExit();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a}));
  EXPECT_EQ(a->topmost, aTopmost + 1);
}

// An exit from the middle of the stack is put off: b's entry stays while c is above it. When c
// leaves, b comes to the top, is found hidden and is dropped in the same call, so a is left rather
// than b.
TEST_F(ScreenStackTest, Screens_Stack_AHiddenScreenUnderAnotherStaysUntilTheTopLeaves) {
  auto* a = MakeScreen<ProbeScreen>("A");
  auto* b = MakeScreen<ProbeScreen>("B");
  auto* c = MakeScreen<ProbeScreen>("C");
  Begin();
  a->EnableScreen();
  b->EnableScreen();
  c->EnableScreen();
  b->OnScreenExit();
  // The exit does not hide b, so the test does it. The hidden state is what marks the leftover
  // entry as one to drop once c has gone.
  b->gameObject().SetActive(false);
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a, b, c}));
  c->OnScreenExit();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a}));
}

// The panel can be opened over any screen without becoming the topmost one. Both halves matter:
// opening must not push it, and leaving must not pop the screen that really is on top.
TEST_F(ScreenStackTest, Screens_Stack_TheObjectivesPanelNeverEntersTheStack) {
  auto* a = MakeScreen<ProbeScreen>("A");
  auto* panel = MakeScreen<VantorScreen_ObjectivesPanel>("Objectives");
  Begin();
  a->EnableScreen();
  panel->EnableScreen();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a}));
  panel->gameObject().SetActive(false);
  panel->OnScreenExit();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a}));
}

// Here c goes away without OnScreenExit, so nothing has taken it off the stack in the ordinary
// way. When b leaves, the dead entry above it must not make b look like a screen in the middle, or
// b would stay on the stack as in the hidden-screen test.
TEST_F(ScreenStackTest, Screens_Stack_ADestroyedScreenOnTopIsDroppedWhenTheNextOneLeaves) {
  auto* a = MakeScreen<ProbeScreen>("A");
  auto* b = MakeScreen<ProbeScreen>("B");
  auto* c = MakeScreen<ProbeScreen>("C");
  Begin();
  a->EnableScreen();
  b->EnableScreen();
  c->EnableScreen();
  engine::DestroyImmediate(&c->gameObject());
  b->OnScreenExit();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{a}));
}

// --- Opening tweens and input pauses -------------------------------------------------------------------

class ScreenTweenTest : public UiTest {};

// The effects come at three moments: input goes off and alpha drops to 0 inside EnableScreen, the
// event fires in the second frame after it, and input returns after 0.4 s. Starting at alpha 0
// keeps the panel from showing at full strength before its tween begins.
TEST_F(ScreenTweenTest, Screens_Tween_OpeningPausesInputForPointFourRealSecondsAndFiresTheTweenTwoFramesLater) {
  auto* a = MakeScreen<ProbeScreen>("A", "A_Show");
  ClickCounter* tween = CodeEvent("A_Show");
  Begin();
  // Real time: a paused game (time scale 0) does not hold the pause up.
  mWorld->SetTimeScale(0);
  // Read before the opening, so the measured time can't start later than the pause does.
  const float opened = engine::Time::realtimeSinceStartup();
  a->EnableScreen();
  EXPECT_FALSE(InputOn());
  EXPECT_EQ(a->gameObject().GetComponent<engine::UIPanel>()->alpha(), 0);
  Step();
  EXPECT_EQ(tween->clicks, 0);
  Step();
  EXPECT_EQ(tween->clicks, 1);
  // The loop ends at 0.39 s, short of the 0.4 s limit, so a frame that straddles the limit can't
  // fail the check. The 0.05 s step afterwards goes clearly past it, to at least 0.44 s.
  while (engine::Time::realtimeSinceStartup() - opened < 0.39f) {
    EXPECT_FALSE(InputOn());
    Step();
  }
  StepSeconds(0.05f);
  EXPECT_TRUE(InputOn());
  // The event must not fire a second time when the pause ends.
  EXPECT_EQ(tween->clicks, 1);
}

TEST_F(ScreenTweenTest, Screens_Tween_WithoutATweenEventNeitherInputNorAlphaChange) {
  auto* a = MakeScreen<ProbeScreen>("A");
  Begin();
  // 0.7 is neither the 0 that an opening tween starts from nor full opacity, so a write of either
  // value would be noticed.
  a->gameObject().GetComponent<engine::UIPanel>()->SetAlpha(0.7f);
  a->EnableScreen();
  EXPECT_TRUE(InputOn());
  EXPECT_FLOAT_EQ(a->gameObject().GetComponent<engine::UIPanel>()->alpha(), 0.7f);
}

// There is one pending event and one input pause, not one for each screen. The first opening of a
// has time to fire before b opens; b's event is then replaced by a's second one in the same frame,
// which gives two clicks for a and none for b.
TEST_F(ScreenTweenTest, Screens_Tween_TwoScreensAtOnceFireOnlyTheSecondEventAndTheInputFollowsTheSecond) {
  auto* a = MakeScreen<ProbeScreen>("A", "A_Show");
  auto* b = MakeScreen<ProbeScreen>("B", "B_Show");
  ClickCounter* showA = CodeEvent("A_Show");
  ClickCounter* showB = CodeEvent("B_Show");
  Begin();
  a->EnableScreen();
  StepSeconds(0.2f);
  // The first opening's pause would end 0.4 s after it, about 0.2 s after this moment. The loop
  // below runs to 0.39 s from here, so it fails if the older pause is allowed to switch input back
  // on.
  const float second = engine::Time::realtimeSinceStartup();
  b->EnableScreen();
  a->EnableScreen();  // within two frames of the last one: only this one's event fires
  Step(3);
  EXPECT_EQ(showA->clicks, 2);
  EXPECT_EQ(showB->clicks, 0);
  // The input comes back 0.4 s after the last opening, not after the first.
  while (engine::Time::realtimeSinceStartup() - second < 0.39f) {
    // ASSERT ends the test at the first bad frame instead of reporting the same failure for each
    // frame that follows.
    ASSERT_FALSE(InputOn());
    Step();
  }
  StepSeconds(0.05f);
  EXPECT_TRUE(InputOn());
}

// The screen has no tween event, so opening it leaves input on and the pause measured here comes
// from the exit alone. The loop stops at 0.24 s and the last step passes 0.25 s, with the same
// kind of margin as for opening.
TEST_F(ScreenTweenTest, Screens_Tween_LeavingPausesInputForAQuarterSecond) {
  auto* a = MakeScreen<ProbeScreen>("A");
  Begin();
  a->EnableScreen();
  const float left = engine::Time::realtimeSinceStartup();
  a->OnScreenExit();
  EXPECT_FALSE(InputOn());
  while (engine::Time::realtimeSinceStartup() - left < 0.24f) {
    ASSERT_FALSE(InputOn());
    Step();
  }
  StepSeconds(0.05f);
  EXPECT_TRUE(InputOn());
}

// The end of the closing tween only hides a screen that has already left the stack. The same
// callback is sent twice: while b is on top it has no effect, so a late callback can't hide a
// screen in use, and after OnScreenExit it hides b.
TEST_F(ScreenTweenTest, Screens_Tween_ClosingTweenHidesTheScreenOnlyWhenItIsNotOnTop) {
  auto* a = MakeScreen<ProbeScreen>("A");
  auto* b = MakeScreen<ProbeScreen>("B");
  Begin();
  a->EnableScreen();
  b->EnableScreen();
  b->OnTweenOutFinished();
  EXPECT_TRUE(b->gameObject().activeSelf());
  b->OnScreenExit();
  b->OnTweenOutFinished();
  EXPECT_FALSE(b->gameObject().activeSelf());
}

// --- Code events ---------------------------------------------------------------------------------------

class CodeEventTest : public UiTest {};

TEST_F(CodeEventTest, Screens_CodeEvents_SwitchPanelsByName) {
  Begin();
  // What a scene hangs on an event object: "Pause_Activate" shows the pause panel and fades it in.
  SceneObject* pausePanel = Child(rootAnchor, "PausePanel");
  // Starting fully transparent means that the final alpha of 1 can only come from the fade having
  // run.
  pausePanel->AddComponent<engine::UIPanel>()->SetAlpha(0);
  auto* fade = pausePanel->AddComponent<engine::TweenAlpha>();
  fade->from = 0;
  fade->to = 1;
  fade->duration = 0.25f;
  // A tween left enabled could run by itself, and the test would then pass without the event
  // starting it.
  fade->SetEnabled(false);
  pausePanel->SetActive(false);
  SceneObject* event = Child(rootAnchor, "Pause_Activate");
  auto* play = event->AddComponent<engine::UIPlayTween>();
  play->tweenTarget = pausePanel;
  // The panel is inactive when the event arrives. This setting has the target switched on before
  // the tween plays, which is what turns one event into both showing and fading.
  play->ifDisabledOnPlay = engine::UIEnableCondition::EnableThenPlay;

  VantorManager::ActivateCodeEvent("Pause_Activate");
  EXPECT_TRUE(pausePanel->activeSelf());
  // 0.3 s is a little more than the fade's 0.25 s, so the tween has reached its end value.
  StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(pausePanel->GetComponent<engine::UIPanel>()->alpha(), 1);
}

// A name that isn't there and an event object that is switched off are normal and stay silent. An
// active object that nothing listens on is treated as a mistake in the scene and logs one error.
TEST_F(CodeEventTest, Screens_CodeEvents_MissingOrHiddenObjectsDoNothingAndAnObjectWithoutReceiverIsReported) {
  Begin();
  ClickCounter* hidden = CodeEvent("Hidden_Event");
  hidden->gameObject().SetActive(false);
  LogCapture log;
  VantorManager::ActivateCodeEvent("No_Such_Event");
  VantorManager::ActivateCodeEvent("Hidden_Event");
  EXPECT_EQ(hidden->clicks, 0);
  // Checked before the bare object exists, so the single error counted at the end belongs to that
  // object and not to the two quiet cases.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  engine::SceneObject::Create("Bare_Event");
  VantorManager::ActivateCodeEvent("Bare_Event");
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// An event goes to each active root object of that name, not just to the first one found, while
// the hidden one is passed over. An object below a root is still reached by its name, as
// Nested_Event shows.
TEST_F(CodeEventTest, Screens_CodeEvents_EveryUiFileHearsAnEventItHangsTweensOn) {
  Begin();
  // Two files each with a root "Pause_Activate" (the HUD's pause panel, the end-of-run screen's objectives),
  // one hidden, and an event found only below a root.
  ClickCounter* hud = CodeEvent("Pause_Activate");
  ClickCounter* objectives = CodeEvent("Pause_Activate");
  ClickCounter* hidden = CodeEvent("Pause_Activate");
  hidden->gameObject().SetActive(false);
  SceneObject* nested = Child(rootAnchor, "Nested_Event");
  // The counter is attached by hand because this event has to sit below a root.
  auto* below = nested->AddComponent<ClickCounter>();
  VantorManager::ActivateCodeEvent("Pause_Activate");
  VantorManager::ActivateCodeEvent("Nested_Event");
  EXPECT_EQ(hud->clicks, 1);
  EXPECT_EQ(objectives->clicks, 1);
  EXPECT_EQ(hidden->clicks, 0);
  EXPECT_EQ(below->clicks, 1);
}

// The name given is that of the containing object, while the text belongs to a label on its child,
// so the lookup has to search downwards. A missing container leads to a warning that names it and
// to nothing else.
TEST_F(CodeEventTest, Screens_Labels_UpdateLabelFindsTheFirstLabelBelowAndReportsMissingObjects) {
  Begin();
  SceneObject* box = Child(rootAnchor, "ScoreBox");
  SceneObject* text = Child(box, "Text");
  auto* label = text->AddComponent<engine::UILabel>();
  VantorManager::UpdateLabel("ScoreBox", "1,250");
  EXPECT_EQ(label->text(), "1,250");
  LogCapture log;
  VantorManager::UpdateLabel("NoBox", "x");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "VantorManager.UpdateLabel couldn't find: NoBox"));
}

// No frame is stepped between the call and the check: the rows must be detached at once, not at
// the end of the frame. A caller can then refill the list straight away without the old rows being
// counted along with the new ones.
TEST_F(CodeEventTest, Screens_Labels_DeleteAllChildrenLeavesNoChildInTheSameFrame) {
  Begin();
  SceneObject* parent = Child(rootAnchor, "List");
  for (int i = 0; i < 4; ++i) Child(parent, "Row" + std::to_string(i));
  VantorManager::DeleteAllChildren(parent);
  EXPECT_EQ(parent->transform().childCount(), 0);
}

TEST_F(CodeEventTest, Screens_Banner_UserWorldMessageShowsOrHidesTheAuthorLine) {
  SceneObject* banner = Child(rootAnchor, "Banner");
  manager->userWorldMsg_WorldName = Child(banner, "Name")->AddComponent<engine::UILabel>();
  manager->userWorldMsg_Author = Child(banner, "Author")->AddComponent<engine::UILabel>();
  ClickCounter* on = CodeEvent("UserWorldMsg_Activate");
  ClickCounter* off = CodeEvent("UserWorldMsg_Deactivate");
  Begin();
  // An author that is present but has no characters still counts as given, so its line stays
  // visible. Only nullopt, in the next call, hides it.
  manager->UserWorldMsg_Activate("Canyon", std::string());
  EXPECT_EQ(manager->userWorldMsg_WorldName->text(), "Canyon");
  EXPECT_TRUE(manager->userWorldMsg_Author->gameObject().activeSelf());
  manager->UserWorldMsg_Activate("Canyon", std::nullopt);
  EXPECT_FALSE(manager->userWorldMsg_Author->gameObject().activeSelf());
  manager->UserWorldMsg_Deactivate();
  // Two activations and one deactivation were made; the one without an author fires the event too.
  EXPECT_EQ(on->clicks, 2);
  EXPECT_EQ(off->clicks, 1);
}

// --- Game states ---------------------------------------------------------------------------------------

struct StateCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits or underscores.
  const char* name;
  CurrentGameState from, to;
  // Whether a game is added before set-up. Some events are fired by the manager only when there is
  // none, so the same change can have a different expected list.
  bool withGame;
  // The events that must fire, in any order. One of the six watched events that fires without
  // being listed fails the case too.
  std::vector<std::string> fired;
};

class GameStateMappingTest : public UiTest, public ::testing::WithParamInterface<StateCase> {};

// Each case moves the manager into the starting state, forgets the events that this caused, makes
// the change under test and compares the set of events that were clicked. How often an event was
// clicked is not compared, only whether it was.
TEST_P(GameStateMappingTest, Screens_GameState_EveryChangeFiresItsEvents) {
  const StateCase& c = GetParam();
  // An event outside this list would go unnoticed, so a new event in the mapping needs an entry
  // here as well.
  const char* names[] = {"ActivateLaunchScreen", "DeactivateLaunchScreen", "GameHud_Activate", "GameHud_Deactivate",
                         "DeathScreen_Activate", "DeathScreen_Deactivate"};
  std::map<std::string, ClickCounter*> events;
  for (const char* n : names) events[n] = CodeEvent(n);
  auto* gameOver = MakeScreen<VantorScreen_GameOver>("GameOver");
  manager->screen_GameOver = gameOver;
  if (c.withGame) AddGame();
  Begin();
  // The starting state is reached through the same call as the change itself, so it fires events
  // of its own. The counters are reset right after it to keep those out of the result.
  manager->NotifyStateChange(c.from);
  for (auto& [n, e] : events) e->clicks = 0;
  // The change into the starting state has just hidden this screen. It is shown again so that the
  // check below proves the second change hides it.
  gameOver->gameObject().SetActive(true);

  manager->NotifyStateChange(c.to);
  EXPECT_EQ(manager->mCurrentState, c.to);
  // The end-of-run screen is hidden at every change.
  EXPECT_FALSE(gameOver->gameObject().activeSelf());
  std::vector<std::string> fired;
  for (const char* n : names)
    if (events[n]->clicks) fired.push_back(n);
  // Both lists are sorted because the order in which a change fires its events is not part of what
  // is checked.
  std::sort(fired.begin(), fired.end());
  std::vector<std::string> expected = c.fired;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fired, expected);
}

// The first four cases come in pairs that differ only in the game: without one, the manager also
// fires DeathScreen_Activate or GameHud_Activate. Leaving the edit mode or the uninitialised state
// has no closing event, so only ActivateLaunchScreen is expected there.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameStateMappingTest,
    ::testing::Values(
        StateCase{"PlayingToGameOverWithGame", GS_Playing, GS_GameOver, true, {"GameHud_Deactivate"}},
        StateCase{"PlayingToGameOverAlone", GS_Playing, GS_GameOver, false, {"GameHud_Deactivate", "DeathScreen_Activate"}},
        StateCase{"GameOverToPlayingWithGame", GS_GameOver, GS_Playing, true, {"DeathScreen_Deactivate"}},
        StateCase{"GameOverToPlayingAlone", GS_GameOver, GS_Playing, false, {"DeathScreen_Deactivate", "GameHud_Activate"}},
        StateCase{"GameOverToLaunch", GS_GameOver, GS_LaunchScreen, true, {"DeathScreen_Deactivate", "ActivateLaunchScreen"}},
        StateCase{"LaunchToPlaying", GS_LaunchScreen, GS_Playing, true, {"DeactivateLaunchScreen"}},
        StateCase{"PlayingToLaunch", GS_Playing, GS_LaunchScreen, true, {"GameHud_Deactivate", "ActivateLaunchScreen"}},
        StateCase{"LaunchToEdit", GS_LaunchScreen, GS_EditMode, true, {"DeactivateLaunchScreen"}},
        StateCase{"EditToLaunch", GS_EditMode, GS_LaunchScreen, true, {"ActivateLaunchScreen"}},
        StateCase{"UninitializedToLaunch", GS_Unititialized, GS_LaunchScreen, true, {"ActivateLaunchScreen"}},
        StateCase{"LaunchToUninitialized", GS_LaunchScreen, GS_Unititialized, true, {"DeactivateLaunchScreen"}}),
    [](const ::testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

class ReturnToMenuTest : public UiTest {};

// A remembered Worlds screen is opened as a screen, not merely switched on: it goes onto the
// stack, pauses input and fires its tween event two frames later.
TEST_F(ReturnToMenuTest, Screens_GameState_BackToTheMenuReopensTheWorldsScreenWithItsTweenAndForgetsIt) {
  auto* worlds = MakeScreen<VantorScreen_Worlds>("Worlds", "Worlds_Show");
  ClickCounter* show = CodeEvent("Worlds_Show");
  manager->screen_Worlds = worlds;
  AddGame();
  Begin();
  manager->NotifyStateChange(GS_Playing);
  // Set after the change to playing, so it is in place when the return to the launch screen reads
  // it.
  VantorManager::returnToMenuActiveScreen = &worlds->gameObject();
  manager->NotifyStateChange(GS_LaunchScreen);
  EXPECT_TRUE(worlds->gameObject().activeSelf());
  EXPECT_EQ(VantorManager::TopMostScreen(), worlds);
  EXPECT_FALSE(InputOn());  // the opening tween's pause
  Step(2);
  EXPECT_EQ(show->clicks, 1);
  // The memory is used up by one return; otherwise the next one would reopen the same screen.
  EXPECT_FALSE(VantorManager::returnToMenuActiveScreen);
}

// The remembered object need not carry a screen component. Such an object is simply made active,
// and the memory is cleared just as for a screen.
TEST_F(ReturnToMenuTest, Screens_GameState_BackToTheMenuShowsAnyOtherRememberedObject) {
  SceneObject* store = Child(rootAnchor, "Store");
  // Hidden first, so that the later check can only pass if the return switched it on.
  store->SetActive(false);
  AddGame();
  Begin();
  VantorManager::returnToMenuActiveScreen = store;
  manager->NotifyStateChange(GS_LaunchScreen);
  EXPECT_TRUE(store->activeSelf());
  EXPECT_FALSE(VantorManager::returnToMenuActiveScreen);
}

// --- Back to the root launch screen --------------------------------------------------------------------

class RootLaunchTest : public UiTest {
protected:
  VantorScreen_Launch* launch = nullptr;
  // The first button of the grid, and so the one expected to be selected on arrival. Null until
  // MakeLaunch has run.
  SceneObject* play = nullptr;
  // Builds a launch screen with a mode grid of two buttons and hands it to the manager. The tests
  // call it before Begin, so set-up already finds the screen.
  void MakeLaunch() {
    launch = MakeScreen<VantorScreen_Launch>("Launch");
    SceneObject* grid = Child(&launch->gameObject(), "Modes");
    launch->modeListContainerGrid = grid;
    play = MakeButton(grid, "Play");
    // A second button makes the selection a real choice: picking the last one, or whichever comes
    // along, would fail.
    MakeButton(grid, "Options");
    manager->screen_Launch = launch;
  }
};

// The stack is launch, worlds, options, dialog before the call and launch alone after it. The
// dialog is unknown to the manager's own screen fields and is still hidden, so the stack decides
// what gets closed.
TEST_F(RootLaunchTest, Screens_Root_HidesEverythingAboveTheLaunchScreenAndSelectsItsFirstButton) {
  MakeLaunch();
  auto* worlds = MakeScreen<VantorScreen_Worlds>("Worlds");
  auto* options = MakeScreen<VantorScreen_Options>("Options");
  auto* dialog = MakeScreen<ProbeScreen>("Dialog");
  manager->screen_Worlds = worlds;
  manager->screen_Options = options;
  AddGame();
  Begin();
  launch->EnableScreen();
  worlds->EnableScreen();
  SceneObject* remembered = MakeButton(&worlds->gameObject(), "Remembered");
  // A remembered selection would put the cursor back on this button when Worlds is opened again,
  // so going back to the root has to clear it.
  worlds->lastSelectedObject = remembered;
  options->EnableScreen();
  dialog->EnableScreen();

  // The scheme is set before the call because the button selected at the end is checked for
  // controller use.
  engine::UICamera::SetCurrentScheme(engine::UIControlScheme::Controller);
  manager->ForceGotoRootLaunchScreen();
  EXPECT_EQ(Stack(), (std::vector<VantorScreen_Base*>{launch}));
  EXPECT_FALSE(worlds->gameObject().activeSelf());
  EXPECT_FALSE(options->gameObject().activeSelf());
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  EXPECT_FALSE(worlds->lastSelectedObject);
  EXPECT_EQ(VantorManager::SelectedObject(), play);
}

// With nothing to unwind and no button to choose, the call must still drop the old selection and
// must not log that it selected something.
TEST_F(RootLaunchTest, Screens_Root_WithAnEmptyStackOrNoDefaultButtonItOnlyResetsAndClears) {
  // Made directly rather than by MakeLaunch, so the screen has no mode grid and no button that
  // could become the default.
  launch = MakeScreen<VantorScreen_Launch>("Launch");
  manager->screen_Launch = launch;
  auto* other = MakeScreen<ProbeScreen>("Other");
  AddGame();
  Begin();
  engine::UICamera::SetCurrentScheme(engine::UIControlScheme::Controller);
  other->gameObject().SetActive(true);  // shown, but never pushed
  // Emptied by hand, so the call can't find even the launch screen to go back to.
  VantorManager::screenStack.clear();
  SceneObject* stray = MakeButton(&other->gameObject(), "Stray");
  // Without a selection beforehand, the null checked below would prove nothing.
  VantorManager::SetSelectedObject(stray);
  LogCapture log;
  manager->ForceGotoRootLaunchScreen();
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
  EXPECT_FALSE(log.Contains("ForceGotoRootLaunchScreen selected"));
}

// --- Set-up --------------------------------------------------------------------------------------------

class SetupTest : public UiTest {};

// No game is added, so set-up takes the path for a manager on its own: it loads the strings itself
// and enters TestState. The launch screen ends up visible although the root screens are hidden
// first.
TEST_F(SetupTest, Screens_Setup_AloneItHidesTheRootScreensShowsTheTestStateAndStartsTheLaunchScreen) {
  auto* launch = MakeScreen<VantorScreen_Launch>("Launch");
  auto* worlds = MakeScreen<VantorScreen_Worlds>("Worlds");
  // Worlds starts out visible, so finding it hidden afterwards is the work of set-up.
  worlds->gameObject().SetActive(true);
  manager->screen_Launch = launch;
  manager->TestState = GS_LaunchScreen;
  ClickCounter* activate = CodeEvent("ActivateLaunchScreen");
  // The capture has to exist before Begin, since the warning is logged during set-up.
  LogCapture log;
  Begin();
  EXPECT_TRUE(manager->initialized);
  EXPECT_FALSE(worlds->gameObject().activeSelf());
  EXPECT_TRUE(launch->gameObject().activeSelf());
  EXPECT_EQ(manager->mCurrentState, GS_LaunchScreen);
  EXPECT_EQ(activate->clicks, 1);
  EXPECT_EQ(manager->sceneUICamera.Get(), uiCamera);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Couldn't find game instance, so loading strings."));
  // A second set-up changes nothing.
  manager->Init();
  // A repeated Init that ran in full would fire ActivateLaunchScreen again and make this two.
  EXPECT_EQ(activate->clicks, 1);
}

// screen_GameOver is left unset on purpose. The object's name, Screen_GameOver, is what the lookup
// depends on, so renaming it in a scene breaks this fallback.
TEST_F(SetupTest, Screens_Setup_TheEndOfRunScreenIsFoundByNameWhenTheSceneDoesNotNameIt) {
  auto* gameOver = MakeScreen<VantorScreen_GameOver>("Screen_GameOver");
  gameOver->gameObject().SetActive(true);
  // The stack is static, so it is cleared to let set-up begin without an entry for the screen just
  // shown.
  VantorManager::screenStack.clear();
  AddGame();
  Begin();
  EXPECT_EQ(manager->screen_GameOver.Get(), gameOver);
  EXPECT_EQ(manager->activePanelRoot.Get(), &gameOver->gameObject());
  // Set-up hid it with the other root screens.
  EXPECT_FALSE(gameOver->gameObject().activeSelf());
}

// Answers the resolution broadcast.
class ResolutionProbe : public engine::Component {
  ENGINE_COMPONENT(ResolutionProbe)
  int notified = 0;
  // Called by its registered name through the message system, not directly.
  void NotifyResolutionChange() { ++notified; }
  // Registers the handler during static initialisation, so no test has to do it. The bool only
  // exists to make the lambda run once.
  static inline const bool sMessages = [] {
    engine::Messages::Register<ResolutionProbe>("NotifyResolutionChange", &ResolutionProbe::NotifyResolutionChange);
    return true;
  }();
};

TEST_F(SetupTest, Screens_Setup_TheFirstFrameBroadcastsTheResolutionOnceAndAChangeAgain) {
  // The probe sits below vantorCamera because the broadcast travels down from there.
  auto* probe = Child(vantorCamera, "Probe")->AddComponent<ResolutionProbe>();
  Begin();
  // Three frames must still give one notification: the size is compared with the last one known,
  // not announced in each frame.
  Step(3);
  EXPECT_EQ(probe->notified, 1);
  mRender->SetHeadlessSize(1600, 900);
  Step(2);
  EXPECT_EQ(probe->notified, 2);
}

// With no game to follow, the manager goes back to TestState in the next frame. The HUD event
// therefore fires twice: once when set-up enters the playing state and again when the forced
// launch state is undone.
TEST_F(SetupTest, Screens_Setup_TheTestStateIsKeptWhenNoGameIsBound) {
  manager->TestState = GS_Playing;
  ClickCounter* hud = CodeEvent("GameHud_Activate");
  Begin();
  manager->NotifyStateChange(GS_LaunchScreen);
  Step();
  EXPECT_EQ(manager->mCurrentState, GS_Playing);
  EXPECT_EQ(hud->clicks, 2);
}

// Answers the player screen's dismissal.
class DismissProbe : public engine::Component {
  ENGINE_COMPONENT(DismissProbe)
  int dismissed = 0;
  void OnPlayerPanelDismissed() { ++dismissed; }
  static inline const bool sMessages = [] {
    engine::Messages::Register<DismissProbe>("OnPlayerPanelDismissed", &DismissProbe::OnPlayerPanelDismissed);
    return true;
  }();
};

// SetVantorKeyInputs doesn't write the submit keys at once; they change in the following frame.
// The checks on both sides of Step pin that delay down.
TEST_F(SetupTest, Screens_Setup_TheMenuActionKeysBecomeTheSubmitKeysAFrameLater) {
  Begin();
  Step();
  EXPECT_EQ(uiCamera->submitKey0, engine::KeyCode::Return);
  EXPECT_EQ(uiCamera->submitKey1, engine::KeyCode::JoystickButton0);
  // Both bindings change, so the second submit key has to be cleared to None instead of keeping
  // the joystick button.
  engine::InputMap::Get().Rebind("MenuAction", "Space", "None");
  manager->SetVantorKeyInputs();
  EXPECT_EQ(uiCamera->submitKey0, engine::KeyCode::Return);
  Step();
  EXPECT_EQ(uiCamera->submitKey0, engine::KeyCode::Space);
  EXPECT_EQ(uiCamera->submitKey1, engine::KeyCode::None);
}

// The dismissal is broadcast, so two unrelated objects below the root anchor each hear it once and
// neither has to be known to the manager.
TEST_F(SetupTest, Screens_Services_PlayerPanelExitReachesEveryScreenAndLeaderboardsHide) {
  Begin();
  auto* a = Child(rootAnchor, "EndOfRun")->AddComponent<DismissProbe>();
  auto* b = Child(rootAnchor, "Objectives")->AddComponent<DismissProbe>();
  SceneObject* boards = Child(rootAnchor, "Leaderboards");
  manager->LeaderboardScreen = boards;
  manager->OnPlayerPanelExit();
  EXPECT_EQ(a->dismissed, 1);
  EXPECT_EQ(b->dismissed, 1);
  manager->OnLeaderboards_Dismissed();
  EXPECT_FALSE(boards->activeSelf());
}

TEST_F(SetupTest, Screens_Setup_TheManagerIsFoundOnVantorCameraAndAMissingOneIsReported) {
  Begin();
  EXPECT_EQ(VantorManager::Instance(), manager);
  // Begin has already let the manager be found once. Destroying its object shows that a remembered
  // pointer is not handed out after the object is gone.
  engine::DestroyImmediate(vantorCamera);
  LogCapture log;
  EXPECT_EQ(VantorManager::Instance(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  // The static query looks the manager up as well and must answer false without one instead of
  // using a null pointer.
  EXPECT_FALSE(VantorManager::DrawingDialog());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't find Vantor Instance!"));
}

// Mapping a handler adds to the button's list, so one click runs both. A name that matches no
// object logs an error and maps nothing.
TEST_F(SetupTest, Screens_Setup_MappedClickHandlersJoinTheOnesThereAndMissingObjectsAreReported) {
  Begin();
  SceneObject* button = MakeButton(rootAnchor, "Go");
  int first = 0, second = 0;
  VantorScreen_Base::MapButtonOnClickFunction("Go", engine::UIDelegate([&](SceneObject*) { ++first; }));
  VantorScreen_Base::MapButtonOnClickFunction("Go", engine::UIDelegate([&](SceneObject*) { ++second; }));
  // Sends the click as the UI camera would, so the handlers run through the button's own event
  // path.
  engine::UICamera::Notify(button, "OnClick");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  LogCapture log;
  VantorScreen_Base::MapButtonOnClickFunction("Nothing", engine::UIDelegate([](SceneObject*) {}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Couldn't find object to map button click: Nothing"));
}

}  // namespace
}  // namespace ui_test
