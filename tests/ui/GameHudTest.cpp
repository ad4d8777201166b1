// The in-run HUD's scene (data/ui/GameHud.json) loaded like any scene, without a game: the pips light and
// flash as tris come, the counters and ability slots follow what they are told, the score backdrop moves
// with the score's length, and the pause panel comes and goes with its code events.
#include <gtest/gtest.h>

#include "SceneFileFixture.h"
#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

// Runs the HUD scene on a headless renderer, with the tests stepping the world by hand. Each test
// calls the HUD's own methods, lets frames pass where an effect takes time, then reads the result
// back from the scene's objects. The fixture gives each test a freshly loaded scene, so a test may
// change positions, limits and slots freely.
class GameHudScene : public ui_test::SceneFileTest {
protected:
  std::unique_ptr<engine::RenderSystem> render;
  VantorScreen_GameHud* hud = nullptr;

  void SetUp() override {
    // The base creates the world, so it comes first, and the renderer is attached before the
    // scene's objects load. The log capture lasts to the end of this method, over both the load
    // and the HUD's first frame.
    SceneFileTest::SetUp();
    render = engine::RenderSystem::CreateHeadless(1280, 720);
    render->Attach(*world);
    LogCapture quiet;
    ASSERT_GE(world->LoadSceneFile("ui/GameHud"), 0);
    SceneObject* root = nullptr;
    for (SceneObject* r : world->roots())
      if (r->name() == "Screen_GameHud") root = r;
    ASSERT_NE(root, nullptr);
    hud = root->GetComponent<VantorScreen_GameHud>();
    ASSERT_NE(hud, nullptr);
    // One step after switching the root on lets the HUD finish its first frame before a test looks
    // at it.
    root->SetActive(true);
    world->Step();
  }
  void TearDown() override {
    // The renderer is attached to the world, so it is released before the base takes its own state
    // down.
    render.reset();
    SceneFileTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step();
  }
  // Counts 60 steps to the second. Adding a half rounds to the nearest frame, so 0.35 s gives 21
  // frames even if the float product falls just short of 21.
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  SceneObject* Pip(int i) const { return &hud->multiplierPipGrid->transform().GetChild(i)->gameObject(); }
  bool Lit(int i) const { return Pip(i)->transform().Find("ActiveVisual")->gameObject().activeSelf(); }
  // Puts the whole row into one string, lit pips as stars, so a single comparison checks all five
  // and a failure shows which differ.
  std::string LitPips() const {
    std::string s;
    for (int i = 0; i < 5; ++i) s += Lit(i) ? '*' : '.';
    return s;
  }
};

TEST_F(GameHudScene, FivePipsAreMadeOnceFromTheTemplate) {
  EXPECT_EQ(hud->multiplierPipGrid->transform().childCount(), 5);
  EXPECT_FALSE(hud->multiplierPipTemplate->activeSelf());
  EXPECT_NE(hud->multiplierPipTemplate->transform().parent(), &hud->multiplierPipGrid->transform());
  // Neither a reset nor switching the HUD off and on may build a second set of pips, which would
  // make the count ten.
  hud->ResetTriComboCount();
  hud->gameObject().SetActive(false);
  hud->gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(hud->multiplierPipGrid->transform().childCount(), 5);
  EXPECT_EQ(LitPips(), ".....");
}

TEST_F(GameHudScene, FiveTrisLightThePipsThenFlashAndStartOver) {
  for (int i = 0; i < 4; ++i) hud->AddTriComboPip();
  EXPECT_EQ(LitPips(), "****.");
  EXPECT_EQ(hud->comboCountCurrent, 4);
  hud->AddTriComboPip();
  // The fifth lights at once, before the flash begins; the count starts over.
  EXPECT_EQ(LitPips(), "*****");
  EXPECT_EQ(hud->comboCountCurrent, 0);
  EXPECT_TRUE(hud->doingTriLevelupSequence);
  // A sixth tri during the flash waits for it.
  hud->AddTriComboPip();
  // The two waits bracket the flash: it still runs after 30 frames and is over after 51. The
  // waiting tri is counted only then, which is why the count reads 1 and not 0.
  Seconds(0.5f);
  EXPECT_TRUE(hud->doingTriLevelupSequence);
  Seconds(0.35f);
  EXPECT_FALSE(hud->doingTriLevelupSequence);
  EXPECT_EQ(hud->comboCountCurrent, 1);
}

TEST_F(GameHudScene, AReductionDuringTheFlashLeavesThePipsUnlit) {
  for (int i = 0; i < 5; ++i) hud->AddTriComboPip();
  // Twelve frames in, the flash is still running, so the reset has to stop it as well as clear the
  // pips. The next tri then lights the first pip at once instead of waiting.
  Seconds(0.2f);
  hud->ResetTriComboCount();
  EXPECT_FALSE(hud->doingTriLevelupSequence);
  EXPECT_EQ(LitPips(), ".....");
  hud->AddTriComboPip();
  EXPECT_EQ(LitPips(), "*....");
  // The flash must not leave its tint on the unlit sprites, so a pip that stayed dark is checked
  // for its plain black.
  auto* unlit = Pip(1)->transform().Find("UnactiveVisual")->gameObject().GetComponent<engine::UISprite>();
  EXPECT_EQ(unlit->color(), engine::Color::black());
}

TEST_F(GameHudScene, PickupCounters) {
  // With 2 of 3 everything shows. With 0 of 3 the model and counter hide but the holder stays, and
  // with a maximum of 0 the holder goes too. The label's text is written even while hidden.
  struct Case {
    int32_t index, amount, max;
    bool shown, holder;
    const char* text;
  } cases[] = {{0, 2, 3, true, true, "2/3"}, {1, 0, 3, false, true, "0/3"}, {1, 0, 0, false, false, "0/0"}};
  for (const Case& c : cases) {
    hud->UpdatePickupCount(c.index, c.amount, c.max);
    const PickupHudObject& slot = hud->pickupSlots[static_cast<size_t>(c.index)];
    EXPECT_EQ(slot.model->activeSelf(), c.shown) << c.text;
    EXPECT_EQ(slot.counterLabel->gameObject().activeSelf(), c.shown) << c.text;
    EXPECT_EQ(slot.counterLabel->text(), c.text);
    EXPECT_EQ(slot.holder->activeSelf(), c.holder) << c.text;
  }
  // A slot without its model is reported by number instead of being filled, and so is index 7.
  hud->pickupSlots[2].model = nullptr;
  LogCapture cap;
  hud->UpdatePickupCount(2, 1, 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "tried to update hud counter for slot 2 but that slot wasn't setup!"));
  hud->UpdatePickupCount(7, 1, 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "slot 7"));
}

TEST_F(GameHudScene, WithoutAGameEveryAbilitySlotShowsTheMagnet) {
  hud->UpdateAbilities();
  for (const AbilityHudObject& slot : hud->abilitySlots) {
    EXPECT_TRUE(slot.holder->activeSelf());
    EXPECT_TRUE(slot.icon->gameObject().activeSelf());
    EXPECT_EQ(slot.icon->spriteName(), "mag-ability");
  }
}

TEST_F(GameHudScene, ScoreBackdropShiftsPerCharacterBeyondTheMinimum) {
  hud->scoreBGMinDigits = 7;
  hud->scoreBGShiftPerDigit = 10;
  // The odd starting position shows which parts the HUD writes: it stays untouched while the score
  // is short.
  hud->scoreBGParent->SetLocalPosition({-3, 4, 5});
  hud->scoreLabel->SetText("1,234");
  Frames(1);
  EXPECT_EQ(hud->scoreBGParent->localPosition(), engine::Vector3(-3, 4, 5));
  // Every character counts, commas and the mark included: 12 characters are 5 over the minimum of
  // 7, and 5 * 10 gives x = 50. The shift replaces the old x of -3 instead of adding to it, y is
  // kept and z becomes 0.
  hud->scoreLabel->SetText("123,456,789!");
  Frames(1);
  EXPECT_EQ(hud->scoreBGParent->localPosition(), engine::Vector3(50, 4, 0));
}

TEST_F(GameHudScene, GroupSeparatedNumbers) {
  struct Case {
    // The values sit on both sides of the first comma, and the negative one shows that the sign
    // takes no part in the grouping.
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {3000, "3,000"}, {1234567, "1,234,567"}, {-45000, "-45,000"}};
  for (const Case& c : cases) EXPECT_EQ(VantorScreen_GameHud::GroupSeparated(c.value), c.text);
}

TEST_F(GameHudScene, BonusPointsFloatForASecond) {
  // Labels are counted before and after because the floating number is a copy of the template:
  // exactly one more must appear, and it must be gone again after 66 frames.
  const size_t before = world->FindObjectsOfType<engine::UILabel>().size();
  hud->AddPoints(3000);
  std::vector<engine::UILabel*> labels = world->FindObjectsOfType<engine::UILabel>();
  ASSERT_EQ(labels.size(), before + 1);
  bool found = false;
  for (engine::UILabel* l : labels)
    if (l != hud->extraScoreTemplate.Get() && l->text() == "3,000") found = l->gameObject().activeSelf();
  EXPECT_TRUE(found);
  EXPECT_FALSE(hud->extraScoreTemplate->gameObject().activeSelf());
  Seconds(1.1f);
  EXPECT_EQ(world->FindObjectsOfType<engine::UILabel>().size(), before);
}

TEST_F(GameHudScene, PausePanelFollowsItsCodeEvents) {
  engine::Transform* panelT = hud->transform().Find("PausePanel");
  SceneObject* panel = panelT ? &panelT->gameObject() : nullptr;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  hud->ActivatePause();
  Frames(1);
  EXPECT_TRUE(panel->activeSelf());
  VantorManager::ActivateCodeEvent("Pause_Deactivate");
  // Closing takes some frames, so 18 are allowed before the panel must be hidden.
  Seconds(0.3f);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(GameHudScene, ResetParksTheMessageAndWhitensTheMultiplier) {
  // Each value is first moved away from its resting state, so the reset has something to undo. The
  // message's x and y are parked at 0 and -300 while its z of 7 is kept.
  hud->multiplierBG->SetColor({1, 0, 0, 1});
  hud->hudMsgAnim->SetLocalPosition({5, 6, 7});
  hud->AddTriComboPip();
  hud->ResetHud();
  EXPECT_EQ(hud->multiplierBG->color(), engine::Color::white());
  EXPECT_EQ(hud->hudMsgAnim->localPosition(), engine::Vector3(0, -300, 7));
  EXPECT_EQ(LitPips(), ".....");
  EXPECT_EQ(hud->comboCountCurrent, 0);
}

}  // namespace
