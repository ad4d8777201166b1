// The data-driven list: rows of key/value data put into copies of a template row, key navigation through
// the rows, the selection kept across refills, fitting rows into a height, keeping the selected row in
// view, and labels filled from the string table by key.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/Texture.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UITexture.h"
#include "ui/Localizer.h"
#include "ui/Vantor_ListKeepSelectedVisible.h"
#include "ui/Vantor_ListPopulator.h"

namespace ui_test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::UICamera;
using engine::UIControlScheme;

// Builds a screen with a list under it and fills it with rows of data. A test calls MakeList,
// changes the list or its template as it needs, then starts the scene with Begin and EnableScreen
// before the first SetListData, since an inactive list refuses data.
class ListTest : public UiTest {
protected:
  ProbeScreen* screen = nullptr;
  Vantor_ListPopulator* list = nullptr;
  engine::UIGrid* grid = nullptr;
  SceneObject* templ = nullptr;

  // A list with a grid; its template row is a button with a label "Label", a picture "Icon/Picture", a
  // badge "New" and a sprite "Icon".
  void MakeList() {
    screen = MakeScreen<ProbeScreen>("Screen");
    SceneObject* listObj = Child(&screen->gameObject(), "List");
    grid = listObj->AddComponent<engine::UIGrid>();
    // Rows are stacked downwards 80 apart, so row 1 is expected at y = -80.
    grid->arrangement = engine::UIGrid::Arrangement::Vertical;
    grid->cellHeight = 80;
    list = listObj->AddComponent<Vantor_ListPopulator>();
    templ = MakeButton(listObj, "Template");
    SceneObject* label = Child(templ, "Label");
    label->AddComponent<engine::UILabel>()->SetText("template");
    SceneObject* icon = Child(templ, "Icon");
    icon->AddComponent<engine::UISprite>()->SetSpriteName("blank");
    SceneObject* picture = Child(icon, "Picture");
    picture->AddComponent<engine::UITexture>();
    Child(templ, "New");
    list->rowTemplate = templ;
    // Each entry ties a data key to a part of the template. The last field starts empty and is
    // worked out by the list as a path below the template, by which the same part is found in
    // every copy.
    list->itemLookup = {{"label", label, ""}, {"icon", icon, ""}, {"picture", picture, ""},
                        {"new", &templ->transform().Find("New")->gameObject(), ""}};
    list->itemNamePrefix = "Row_";
  }
  // Child i is row i only after a fill, when the template has been taken out from under the list.
  SceneObject* Row(int i) const { return &list->transform().GetChild(i)->gameObject(); }
  std::string Label(int i) const {
    return Row(i)->transform().Find("Label")->gameObject().GetComponent<engine::UILabel>()->text();
  }
  static std::vector<ListRow> Rows(int n) {
    std::vector<ListRow> rows;
    for (int i = 0; i < n; ++i) rows.push_back({{"label", "World " + std::to_string(i)}});
    return rows;
  }
};

TEST_F(ListTest, Lists_Fill_EachValueTypeActsOnItsPart) {
  // The value's type decides what happens: a string sets a label's text or a sprite's name, a
  // texture sets the picture, an empty value clears it, and a bool shows or hides the part. Keys
  // with no lookup entry, here "unknown" and "score", are passed over without harm.
  MakeList();
  Begin();
  screen->EnableScreen();
  auto tex = std::make_shared<engine::Texture2D>(4, 4);
  list->SetListData({
      ListRow{{"label", std::string("Basic")}, {"icon", std::string("tri")}, {"picture", std::shared_ptr<engine::Texture>(tex)},
              {"new", false}, {"unknown", std::string("x")}, {"score", int32_t{45}}},
      ListRow{{"label", std::string("Void")}, {"picture", ListRowValue{}}, {"new", true}},
  });
  ASSERT_EQ(list->transform().childCount(), 2);
  EXPECT_EQ(Row(0)->name(), "Row_0");
  EXPECT_EQ(Row(1)->name(), "Row_1");
  EXPECT_TRUE(Row(0)->activeSelf());
  EXPECT_EQ(Label(0), "Basic");
  EXPECT_EQ(Label(1), "Void");
  EXPECT_EQ(Row(0)->transform().Find("Icon")->gameObject().GetComponent<engine::UISprite>()->spriteName(), "tri");
  // A row that names no icon gets the template's.
  EXPECT_EQ(Row(1)->transform().Find("Icon")->gameObject().GetComponent<engine::UISprite>()->spriteName(), "blank");
  auto* pic0 = Row(0)->transform().Find("Icon/Picture")->gameObject().GetComponent<engine::UITexture>();
  EXPECT_EQ(pic0->texture().get(), tex.get());
  auto* pic1 = Row(1)->transform().Find("Icon/Picture")->gameObject().GetComponent<engine::UITexture>();
  EXPECT_EQ(pic1->texture(), nullptr);
  EXPECT_FALSE(Row(0)->transform().Find("New")->gameObject().activeSelf());
  EXPECT_TRUE(Row(1)->transform().Find("New")->gameObject().activeSelf());
  // The template is detached and hidden.
  EXPECT_FALSE(templ->activeSelf());
  EXPECT_EQ(templ->transform().parent(), nullptr);
  // Entry 2 is the picture, which sits two levels down, so its path has to name the icon as well.
  EXPECT_EQ(list->itemLookup[2].objectPath, "Icon/Picture");
  // Laid out by the grid.
  EXPECT_FLOAT_EQ(Row(1)->transform().localPosition().y, -80);
}

TEST_F(ListTest, Lists_Fill_OnlyAddressesLongerThanHttpColonAreFetched) {
  MakeList();
  Begin();
  screen->EnableScreen();
  // Without a game nothing is fetched, and the address is not shown either.
  list->SetListData({ListRow{{"label", std::string("http:/x")}}, ListRow{{"label", std::string("http:")}},
                     ListRow{{"label", std::string("https://example.org/a.png")}}});
  // "http:/x" begins with "http:" and goes on, so it counts as an address and the label keeps the
  // template's text. "http:" alone is no longer than the prefix, and "https:" has an s where the
  // colon should be, so both are shown as plain text.
  EXPECT_EQ(Label(0), "template");
  EXPECT_EQ(Label(1), "http:");
  EXPECT_EQ(Label(2), "https://example.org/a.png");
}

TEST_F(ListTest, Lists_Fill_ClickHandlersComeOncePerFillWithTheTemplatesOwn) {
  MakeList();
  int fromTemplate = 0;
  // Added before the first fill because rows are copies of the template, and its handlers must
  // come along with them.
  engine::UIDelegates::Add(templ->GetComponent<engine::UIButton>()->onClick,
                           engine::UIDelegate([&](SceneObject*) { ++fromTemplate; }));
  Begin();
  screen->EnableScreen();
  std::vector<std::string> clicked;
  ListRowClick onClick = [&](SceneObject* row) { clicked.push_back(row->name()); };
  list->SetListData({ListRow{{"label", std::string("A")}, {"OnClick", onClick}}});
  list->SetListData({ListRow{{"label", std::string("A")}, {"OnClick", onClick}},
                     ListRow{{"label", std::string("B")}, {"OnClick", onClick}}});
  // One click on the second row runs the data's handler once and the template's own once. A
  // handler added twice, or one called for the wrong row, would show up in the list of names.
  UICamera::Notify(Row(1), "OnClick");
  EXPECT_EQ(clicked, (std::vector<std::string>{"Row_1"}));
  EXPECT_EQ(fromTemplate, 1);
}

TEST_F(ListTest, Lists_Fill_ARowBuiltFromAFreshTemplateForgetsTheLastFillsData) {
  MakeList();
  Begin();
  screen->EnableScreen();
  // The first fill hides the badge and the second says nothing about it. It must be visible again,
  // as in the template, and not keep the value from the row that stood there before.
  list->SetListData({ListRow{{"new", false}}});
  list->SetListData({ListRow{{"label", std::string("A")}}});
  EXPECT_TRUE(Row(0)->transform().Find("New")->gameObject().activeSelf());
}

TEST_F(ListTest, Lists_Selection_ARefillKeepsTheSelectedRowOrTheLastOne) {
  MakeList();
  Begin();
  // The controller scheme is set before anything is selected, as this is about the selection a
  // controller moves.
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  screen->EnableScreen();
  list->SetListData(Rows(10));
  VantorManager::SetSelectedObject(Row(4));
  // The selection is kept by position. Row 4 of 10 stays row 4 of 8; with 3 rows it falls back to
  // the last, row 2; with none it is cleared. Row(i) is looked up anew after each fill, so the
  // checks compare with the row that stands there now.
  list->SetListData(Rows(8));
  EXPECT_EQ(VantorManager::SelectedObject(), Row(4));
  list->SetListData(Rows(3));
  EXPECT_EQ(VantorManager::SelectedObject(), Row(2));
  list->SetListData(Rows(0));
  EXPECT_EQ(VantorManager::SelectedObject(), nullptr);
  EXPECT_EQ(list->transform().childCount(), 0);
}

TEST_F(ListTest, Lists_Keys_RowsFormAChainFromTheControlAboveToTheOneBelow) {
  MakeList();
  SceneObject* above = MakeButton(&screen->gameObject(), "Above");
  SceneObject* below = MakeButton(&screen->gameObject(), "Below");
  SceneObject* side = MakeButton(&screen->gameObject(), "Side");
  // The list's own links describe its surroundings: up and down are handed to the first and last
  // row, while a sideways link goes to every row. Left is not set here, so the rows have none
  // either.
  auto* own = list->gameObject().AddComponent<engine::UIKeyNavigation>();
  own->onUp = above;
  own->onDown = below;
  own->onRight = side;
  Begin();
  screen->EnableScreen();
  list->SetListData(Rows(3));
  // Finds the component at each call instead of keeping a pointer, since a refill may put other
  // objects in the rows' places.
  auto nav = [&](int i) { return Row(i)->GetComponent<engine::UIKeyNavigation>(); };
  EXPECT_EQ(nav(0)->onUp.Get(), above);
  // The link is made in both directions, so the control above leads back down into the list.
  EXPECT_EQ(above->GetComponent<engine::UIKeyNavigation>()->onDown.Get(), Row(0));
  EXPECT_EQ(nav(0)->onDown.Get(), Row(1));
  EXPECT_EQ(nav(1)->onUp.Get(), Row(0));
  EXPECT_EQ(nav(2)->onDown.Get(), below);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nav(i)->onRight.Get(), side);
  EXPECT_FALSE(nav(1)->onLeft);

  // A control above that already leads somewhere keeps its link.
  above->GetComponent<engine::UIKeyNavigation>()->onDown = side;
  list->SetListData(Rows(2));
  EXPECT_EQ(above->GetComponent<engine::UIKeyNavigation>()->onDown.Get(), side);

  // Selecting the list selects its first row.
  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  list->gameObject().GetComponent<engine::UIKeyNavigation>();
  VantorManager::SetSelectedObject(&list->gameObject());
  EXPECT_EQ(VantorManager::SelectedObject(), Row(0));
}

TEST_F(ListTest, Lists_Scale_RowsAreFittedIntoTheTotalHeight) {
  MakeList();
  // The rows and the gaps between them must fit in 300. Four rows have three gaps of 10, so each
  // gets (300 - 30) / 4 = 67.5, cut to 67. Two rows would get (300 - 10) / 2 = 145, but a row
  // never grows beyond its first height of 90.
  list->scaleToTotalSize = 300;
  list->scalePadding = 10;
  templ->GetComponent<engine::UISprite>()->SetHeight(90);
  Begin();
  screen->EnableScreen();
  list->SetListData(Rows(4));
  EXPECT_EQ(templ->GetComponent<engine::UISprite>()->height(), 67);
  EXPECT_EQ(Row(0)->GetComponent<engine::UISprite>()->height(), 67);
  EXPECT_FLOAT_EQ(grid->cellHeight, 80);  // min(80, 10 + 75)
  // The height is worked out from the template's first 90, not from the 67 left by the last fill;
  // otherwise a list that once shrank could not grow back.
  list->SetListData(Rows(2));
  EXPECT_EQ(templ->GetComponent<engine::UISprite>()->height(), 90);  // min(90, 145)
  // No rows: the template keeps its height and the grid its first cell height.
  templ->GetComponent<engine::UISprite>()->SetHeight(55);
  // An empty fill skips the fitting, which would divide by the number of rows. That is why the 55
  // set by hand survives.
  list->SetListData({});
  EXPECT_EQ(templ->GetComponent<engine::UISprite>()->height(), 55);
  EXPECT_FLOAT_EQ(grid->cellHeight, 80);
}

TEST_F(ListTest, Lists_Errors_AreReportedAndTheOtherPartsStillFilled) {
  MakeList();
  // The object hangs beside the list instead of under it, so no path from the template leads to
  // it. This is noticed when the list starts, before any data, so the capture has to be in place
  // before Begin.
  SceneObject* stray = Child(rootAnchor, "Stray");
  list->itemLookup.push_back({"stray", stray, ""});
  LogCapture log;
  Begin();
  screen->EnableScreen();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "itemLookup in ListPopulator wasn't a child of list object, or objectLink was null: stray"));
  // A part that a row copy lost.
  engine::DestroyImmediate(&templ->transform().Find("New")->gameObject());
  list->SetListData({ListRow{{"label", std::string("A")}, {"new", true}}});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "error: couldn't find child item for list instance called New"));
  EXPECT_EQ(Label(0), "A");

  screen->gameObject().SetActive(false);
  // Clearing the log makes sure the next checks are answered by new messages only.
  log.Clear();
  list->SetListData(Rows(1));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ListPopulator.SetListData called while inactive. This won't work!"));
  // The list is still inactive here, and the missing template is reported all the same.
  list->rowTemplate = nullptr;
  list->SetListData(Rows(1));
  EXPECT_TRUE(log.Contains("List has no rowTemplate set"));
}

TEST_F(ListTest, Lists_KeepVisible_TheSelectedRowIsScrolledIntoViewUnderTheControllerOnly) {
  screen = MakeScreen<ProbeScreen>("Screen");
  SceneObject* view = Child(&screen->gameObject(), "View");
  auto* panel = view->AddComponent<engine::UIPanel>();
  panel->clipping = engine::UIClipping::Clip;
  // The region is centred on 0 and 200 high, so y from -100 to 100 is visible.
  panel->baseClipRegion = {0, 0, 300, 200};
  auto* scroll = view->AddComponent<engine::UIScrollView>();
  scroll->movement = engine::UIScrollView::Movement::Vertical;
  auto* keep = view->AddComponent<Vantor_ListKeepSelectedVisible>();
  std::vector<SceneObject*> rows;
  // Row i is centred at 70 - 60 * i and is 60 high. Row 1 spans -20 to 40 and lies fully inside,
  // while row 6 is centred at -290, well below the lower edge.
  for (int i = 0; i < 8; ++i) rows.push_back(MakeButton(view, "Row" + std::to_string(i), {0, 70.0f - 60 * i, 0}));
  Begin();
  screen->EnableScreen();
  Step();
  EXPECT_EQ(keep->draggablePanel.Get(), scroll);

  UICamera::SetCurrentScheme(UIControlScheme::Mouse);
  // Row 6 is out of view, yet with the mouse nothing may scroll: the list would move away under
  // the pointer. The absence of a spring shows that no move was started.
  UICamera::SetSelectedObject(rows[6]);
  Step(2);
  EXPECT_EQ(view->GetComponent<engine::SpringPanel>(), nullptr);

  UICamera::SetCurrentScheme(UIControlScheme::Controller);
  // A row already in view needs no move.
  VantorManager::SetSelectedObject(rows[1]);
  Step(2);
  EXPECT_EQ(view->GetComponent<engine::SpringPanel>(), nullptr);
  // Only a row that needed a move is remembered as followed, so this is still empty after row 1.
  EXPECT_FALSE(keep->lastFollowed);
  VantorManager::SetSelectedObject(rows[6]);
  Step();
  auto* spring = view->GetComponent<engine::SpringPanel>();
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(keep->lastFollowed.Get(), rows[6]);
  // Row 6 spans -320..-260 and the view shows -100..100: the content moves up by 220, not sideways.
  EXPECT_FLOAT_EQ(spring->target.y, 220);
  EXPECT_FLOAT_EQ(spring->target.x, 0);
}

// --- Labels by key --------------------------------------------------------------------------------------

class LocalizerTest : public UiTest {};

TEST_F(LocalizerTest, Lists_Localizer_FillsTheLabelByKeyAndAgainAfterEveryLoad) {
  Begin();
  StringManager::LoadStringsFromText(
      "<resources><string name=\"menu_play\">PLAY</string></resources>", SystemLanguage::English);
  SceneObject* a = Child(rootAnchor, "Play");
  // Each object is switched off before its Localizer is added, so the key is set by the time the
  // component first becomes active and fills the label.
  a->SetActive(false);
  auto* la = a->AddComponent<engine::UILabel>();
  auto* loc = a->AddComponent<Localizer>();
  loc->key = "menu_play";
  SceneObject* b = Child(rootAnchor, "Missing");
  b->SetActive(false);
  auto* lb = b->AddComponent<engine::UILabel>();
  b->AddComponent<Localizer>()->key = "menu_nothing";
  SceneObject* c = Child(rootAnchor, "Plain");
  c->SetActive(false);
  auto* lc = c->AddComponent<engine::UILabel>();
  lc->SetText("as the scene has it");
  // With no key the component leaves the scene's text alone.
  c->AddComponent<Localizer>();
  LogCapture log;
  a->SetActive(true);
  b->SetActive(true);
  c->SetActive(true);
  EXPECT_EQ(la->text(), "PLAY");
  EXPECT_EQ(lb->text(), "UNFOUND STRING");
  EXPECT_EQ(lc->text(), "as the scene has it");
  // A key missing from the table shows the placeholder text but is not logged as an error.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  // A new table reaches labels that are already on screen without their being switched off and on,
  // and a key that was missing before is now found.
  StringManager::LoadStringsFromText(
      "<resources><string name=\"menu_play\">FLY</string><string name=\"menu_nothing\">Now here</string></resources>",
      SystemLanguage::English);
  EXPECT_EQ(la->text(), "FLY");
  EXPECT_EQ(lb->text(), "Now here");
  // A destroyed label is no longer refreshed.
  engine::DestroyImmediate(a);
  // Every load goes through the labels still listening, so one that stayed listed after its
  // destruction would be written to here. The empty table also takes a text that was found back to
  // the placeholder.
  StringManager::LoadStringsFromText("<resources/>", SystemLanguage::English);
  EXPECT_EQ(lb->text(), "UNFOUND STRING");
}

}  // namespace
}  // namespace ui_test
