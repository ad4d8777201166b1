// The menus' scene (data/ui/Menus.json) loaded like any scene, without a game: the screen manager sets itself
// up, a menu screen is filled from rows of data, and a YES_NO dialog opens over it and answers the
// controller. On a display (Xvfb in CI) the same is drawn and saved as menus-yes-no-dialog.png in the test's
// working folder.
#include <gtest/gtest.h>

#include "SceneFileFixture.h"
#include "core/StringManager.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIFont.h"
#include "engine/widgets/UICamera.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UIKeyNavigation.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UISprite.h"
#include "core/GameState.h"
#include "core/VKAInput.h"
#include "ui/Localizer.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameOver.h"
#include "ui/Vantor_ListPopulator.h"
#include "tests/engine/render/HiddenWindow.h"

namespace ui_test {
namespace {

using engine::Color32;
using engine::LogCapture;
using engine::SceneObject;
using engine::UICamera;

class MenusScene : public SceneFileTest {
protected:
  std::unique_ptr<engine::InputSystem> input;
  VantorManager* manager = nullptr;
  VantorScreen_Base* menu = nullptr;
  Vantor_ListPopulator* list = nullptr;

  void SetUp() override {
    SceneFileTest::SetUp();
    input = std::make_unique<engine::InputSystem>(*world);
    engine::InputMap& map = engine::InputMap::Get();
    map.DefineButton("Left", "LeftArrow", "JoystickButton13");
    map.DefineButton("Right", "RightArrow", "JoystickButton14");
    map.DefineButton("Up", "UpArrow", "JoystickButton11");
    map.DefineButton("Down", "DownArrow", "JoystickButton12");
    map.DefineButton("MenuAction", "Return", "JoystickButton0");
    map.DefineAxis("Horiz", "Left", "Right");
    map.DefineAxis("Vert", "Down", "Up");
  }
  void TearDown() override {
    input.reset();
    SceneFileTest::TearDown();
  }
  void ResetProcess() override {
    SceneFileTest::ResetProcess();
    engine::InputMap::Get().Clear();
    VKAInput::ResetProcessState();
    StringManager::Unload();
  }

  SceneObject* Make(SceneObject* parent, const std::string& name, engine::Vector3 pos = {}) {
    SceneObject* o = SceneObject::Create(name, &parent->transform());
    o->SetLayer(5);
    o->transform().SetLocalPosition(pos);
    return o;
  }
  engine::UILabel* Text(SceneObject* o, const std::string& text, int size, int w, int depth, engine::Color c) {
    auto* l = o->AddComponent<engine::UILabel>();
    l->SetFont(engine::UIFont::Load("ui/Fonts/Default"));
    l->SetFontSize(size);
    l->SetDimensions(w, size + 12);
    l->SetDepth(depth);
    l->SetColor(c);
    l->SetText(text);
    return l;
  }

  // The scene, then a menu screen under RootAnchor whose buttons come from rows of data with labels by key.
  void Load() {
    LogCapture log;
    ASSERT_GE(world->LoadSceneFile("ui/Menus"), 0);
    // Without a game the manager loads the English table itself in its first frame; this one replaces it.
    world->Step();
    StringManager::LoadStringsFromText(
        "<resources><string name=\"menu_title\">SUNWARD</string><string name=\"menu_play\">Play</string>"
        "<string name=\"menu_ship\">Ship</string><string name=\"menu_store\">Store</string>"
        "<string name=\"menu_options\">Options</string></resources>",
        SystemLanguage::English);
    for (const engine::LogLine& l : log.Lines())
      if (l.level != engine::LogLevel::Info && l.text.find("Couldn't find game instance") == std::string::npos &&
          l.text.find("Could not find Strings file") == std::string::npos)
        ADD_FAILURE() << "the menus' scene logged: " << l.text;
    manager = VantorManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->initialized);
    EXPECT_EQ(manager->mCurrentState, GS_LaunchScreen);

    SceneObject* anchor = world->Find("UIRoot/VantorCamera/RootAnchor");
    ASSERT_NE(anchor, nullptr);
    SceneObject* screen = Make(anchor, "MenuScreen");
    screen->SetActive(false);
    screen->AddComponent<engine::UIPanel>()->SetDepth(1);
    menu = screen->AddComponent<VantorScreen_Base>();
    auto* back = Make(screen, "Backdrop")->AddComponent<engine::UISprite>();
    back->SetAtlas(engine::UIAtlas::Load("ui/Atlases/Main"));
    back->SetSpriteName("white");
    back->SetDimensions(1280, 720);
    back->SetColor({0.09f, 0.13f, 0.24f, 1});
    SceneObject* title = Make(screen, "Title", {0, 250, 0});
    Text(title, "", 64, 800, 2, {1, 0.82f, 0.35f, 1});
    title->AddComponent<Localizer>()->key = "menu_title";

    SceneObject* listObj = Make(screen, "Modes", {-480, 120, 0});
    auto* grid = listObj->AddComponent<engine::UIGrid>();
    grid->arrangement = engine::UIGrid::Arrangement::Vertical;
    grid->cellHeight = 78;
    grid->pivot = engine::UIPivot::Top;
    list = listObj->AddComponent<Vantor_ListPopulator>();
    list->itemNamePrefix = "Mode_";
    SceneObject* row = Make(listObj, "Row");
    auto* s = row->AddComponent<engine::UISprite>();
    s->SetAtlas(engine::UIAtlas::Load("ui/Atlases/Main"));
    s->SetSpriteName("button");
    s->SetType(engine::UISpriteType::Sliced);
    s->SetDimensions(280, 64);
    s->SetDepth(2);
    s->SetColor({0.22f, 0.3f, 0.48f, 1});
    row->AddComponent<engine::BoxCollider>()->SetSize({280, 64, 0});
    row->AddComponent<engine::UIButton>();
    SceneObject* rowLabel = Make(row, "Label");
    Text(rowLabel, "", 30, 250, 3, engine::Color::white());
    list->rowTemplate = row;
    list->itemLookup = {{"label", rowLabel, ""}};
    screen->SetActive(false);
    menu->EnableScreen();
    std::vector<ListRow> rows;
    for (const char* key : {"menu_play", "menu_ship", "menu_store", "menu_options"})
      rows.push_back({{"label", StringManager::GetString(key).value_or(key)}});
    list->SetListData(rows);
    for (int i = 0; i < 30; ++i) world->Step();
  }

  // A YES_NO dialog over the menu, YES selected by the controller.
  void OpenDialog() {
    UICamera::SetCurrentScheme(engine::UIControlScheme::Controller);
    VantorManager::SetSelectedObject(&list->transform().GetChild(1)->gameObject());
    manager->Dialog("Leave the run?", "Your tris are kept.\nThe score is not.", DialogType::YES_NO,
                    [this] { answer = "YES"; }, nullptr, [this] { answer = "NO"; });
    for (int i = 0; i < 30; ++i) world->Step();
  }
  std::string answer;

  std::string LabelUnder(const char* name) {
    SceneObject* o = world->Find(name);
    return o ? o->GetComponentInChildren<engine::UILabel>()->text() : "<none>";
  }

  void Pad(int button) {
    engine::InputScript s;
    s.At(0).ControllerButton(3, button, true).At(1).ControllerButton(3, button, false);
    input->SetScript(std::move(s));
    while (!input->scriptFinished()) world->Step();
    world->Step();
  }
};

TEST_F(MenusScene, Menus_Scene_ADialogOverAMenuScreenAnswersTheController) {
  Load();
  ASSERT_EQ(list->transform().childCount(), 4);
  EXPECT_EQ(list->transform().GetChild(3)->gameObject().name(), "Mode_3");
  EXPECT_EQ(world->Find("UIRoot/VantorCamera/RootAnchor/MenuScreen/Title")->GetComponent<engine::UILabel>()->text(),
            "SUNWARD");
  OpenDialog();
  VantorScreen_GenericDialog* dialog = manager->dialogScreen.Get();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(VantorManager::TopMostScreen(), dialog);
  EXPECT_EQ(VantorManager::SelectedObject(), dialog->okButton.Get());
  EXPECT_FALSE(dialog->cancelButton->activeSelf());
  // The grid centres the two buttons shown.
  EXPECT_FLOAT_EQ(dialog->okButton->transform().localPosition().x, -100);
  EXPECT_FLOAT_EQ(dialog->noButton->transform().localPosition().x, 100);

  engine::InputScript connect;
  connect.At(0).ConnectController(3, "Test Pad");
  input->SetScript(std::move(connect));
  world->Step();
  world->Step();
  Pad(14);  // d-pad right: YES to NO
  EXPECT_EQ(VantorManager::SelectedObject(), dialog->noButton.Get());
  Pad(0);
  EXPECT_EQ(answer, "NO");
  EXPECT_FALSE(dialog->gameObject().activeSelf());
  // The menu is on top again with the row that was selected before.
  EXPECT_EQ(VantorManager::TopMostScreen(), menu);
  EXPECT_EQ(VantorManager::SelectedObject(), &list->transform().GetChild(1)->gameObject());
}

TEST_F(MenusScene, Menus_Scene_DrawsAYesNoDialogUnderADisplay) {
  std::unique_ptr<engine::RenderSystem> rs = test_render::OpenHiddenWindow();
  if (!rs) GTEST_SKIP() << "no display with OpenGL 3.3 core";
  rs->Attach(*world);
  Load();
  OpenDialog();
  // The pad moves to NO and back, so YES shows as the controller's selection.
  engine::InputScript connect;
  connect.At(0).ConnectController(3, "Test Pad");
  input->SetScript(std::move(connect));
  world->Step();
  world->Step();
  Pad(14);
  Pad(13);
  ASSERT_EQ(VantorManager::SelectedObject(), manager->dialogScreen->okButton.Get());
  // The window's own pointer events may have taken the scheme back to the mouse meanwhile.
  UICamera::SetCurrentScheme(engine::UIControlScheme::Controller);
  VantorManager::SetSelectedObject(nullptr);
  VantorManager::SetSelectedObject(manager->dialogScreen->okButton.Get());
  for (int i = 0; i < 20; ++i) world->Step();
  std::shared_ptr<engine::Texture2D> shot = rs->CaptureFrame();
  ASSERT_TRUE(shot);
  std::vector<uint8_t> png = shot->EncodeToPNG();
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(engine::WriteFileAtomic("menus-yes-no-dialog.png", std::string(png.begin(), png.end())));

  engine::Camera* cam = world->Find("UIRoot/VantorCamera")->GetComponent<engine::Camera>();
  auto at = [&](SceneObject* o) {
    engine::Vector3 p = cam->WorldToScreenPoint(o->transform().position());
    return shot->GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  VantorScreen_GenericDialog* dialog = manager->dialogScreen.Get();
  // YES is green, NO is red, and the dim darkens the menu's backdrop in the corner.
  Color32 yes = at(dialog->okButton.Get());
  Color32 no = at(dialog->noButton.Get());
  EXPECT_GT(yes.g, yes.r);
  EXPECT_GT(no.r, no.g);
  // The backdrop alone is blue 61.
  Color32 corner = shot->GetPixel32(10, 10);
  EXPECT_LT(corner.b, 55);
  rs->Detach();
}

// The end-of-run screen's scene (data/ui/GameOver.json) beside the menus, without a game: the game-over state
// shows it with its fixed placeholder values.
TEST_F(MenusScene, GameOver_WithoutAGameShowsItsPlaceholders) {
  engine::LogCapture quiet;
  ASSERT_GE(world->LoadSceneFile("ui/Menus"), 0);
  ASSERT_GE(world->LoadSceneFile("ui/GameOver"), 0);
  VantorManager* manager = VantorManager::Instance();
  ASSERT_NE(manager, nullptr);
  manager->TestState = GS_GameOver;
  auto* over = world->FindObjectOfType<VantorScreen_GameOver>(true);
  ASSERT_NE(over, nullptr);
  for (int i = 0; i < 10 && !over->gameObject().activeInHierarchy(); ++i) world->Step();
  ASSERT_TRUE(over->gameObject().activeInHierarchy()) << "the game-over state shows the screen";
  for (int i = 0; i < 60 * 6 && !over->showPlayAgain; ++i) world->Step();
  EXPECT_TRUE(over->showPlayAgain) << "a second after the left panel: no payout without a game";
  // The score's count-up goes on for its two seconds.
  for (int i = 0; i < 90; ++i) world->Step();
  EXPECT_EQ(over->scoreLabel->text(), "12,121,212");
  EXPECT_EQ(over->rankLabel->text(), "Current Rank: #9");
  EXPECT_EQ(LabelUnder("NextLevelLabel"), "Level: 2");
  EXPECT_EQ(LabelUnder("Objective_2"), "This is an objective. Do something cool!");
  EXPECT_TRUE(over->configureShipBtn->activeSelf());
  EXPECT_EQ(over->countdownLabel->text(), "") << "no server day without a game";
  // Play again does nothing without a game.
  over->onClickGameOver_PlayAgain(nullptr);
  over->onClick_Main(nullptr);
  world->Step();
  EXPECT_TRUE(over->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace ui_test
