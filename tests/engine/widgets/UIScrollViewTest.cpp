// [Widgets][ScrollView] Dragging a clipped list, springing back at its ends, the wheel, resetting, and rows
// scrolled out of sight that cannot be clicked.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UIScrollView.h"

namespace engine::test {
namespace {

// Hangs the list below an object that carries both the panel and the scroll view. Scrolling moves
// that object, and the list travels with it.
class WidgetsScrollView : public UIFixture {
protected:
  SceneObject* view = nullptr;
  UIPanel* viewPanel = nullptr;
  UIScrollView* sv = nullptr;
  SceneObject* list = nullptr;
  std::vector<UIButton*> rows;

  void SetUp() override {
    UIFixture::SetUp();
    // A 300 x 200 window on ten 50-unit rows: 500 units of content.
    view = Child(screen, "View");
    viewPanel = view->AddComponent<UIPanel>();
    viewPanel->SetDepth(1);
    viewPanel->clipping = UIClipping::Clip;
    viewPanel->baseClipRegion = {0, 0, 300, 200};
    sv = view->AddComponent<UIScrollView>();
    sv->movement = UIScrollView::Movement::Vertical;
    // The view is 200 high around y 0, so its top is at 100. The first row, 50 high and centred at
    // 75, touches that edge; the tenth is centred at 75 - 9 x 50 = -375 and ends at -400.
    list = Child(view, "List", {0, 75, 0});
    auto* grid = list->AddComponent<UIGrid>();
    grid->arrangement = UIGrid::Arrangement::Vertical;
    grid->cellHeight = 50;
    for (int i = 0; i < 10; ++i) {
      UIButton* b = MakeButton(list, "Row" + std::to_string(i), {}, 280, 50, 2);
      b->gameObject().AddComponent<UIDragScrollView>();
      rows.push_back(b);
    }
    Step();
  }
  // Distance scrolled: 0 at the top and 500 - 200 = 300 at the end. The panel's clipOffset has to
  // hold the negative of it, or the visible window would travel with the content.
  float ContentY() const { return view->transform().localPosition().y; }
};

TEST_F(WidgetsScrollView, ContentStartsAtTheTopAndClipsTheRest) {
  Bounds b = sv->bounds();
  EXPECT_NEAR(b.max().y, 100, 0.01f) << "the first row's top edge at the view's top";
  EXPECT_NEAR(b.min().y, -400, 0.01f);
  UICamera::Hit hit;
  ASSERT_TRUE(UICamera::Raycast(ScreenOf(&rows[0]->gameObject()), hit));
  EXPECT_EQ(hit.object, &rows[0]->gameObject());
  EXPECT_FALSE(UICamera::Raycast(ScreenOf(&rows[6]->gameObject()), hit)) << "a row outside the view cannot be hit";
}

TEST_F(WidgetsScrollView, DragMovesTheContentAndItSpringsBack) {
  int clicks = 0;
  UIDelegates::Add(rows[1]->onClick, UIDelegate(this, "c", [&](SceneObject*) { ++clicks; }));
  Vector2 p = ScreenOf(&rows[1]->gameObject());
  InputScript drag;
  drag.At(0).MouseMove(p).At(1).MouseButton(0, true);
  // Ten moves of 15 units on frames 2 to 11 add up to 150. The release waits for frame 12, so the
  // first Step(12) measures the drag while the button is still held, before the flick.
  for (int i = 1; i <= 10; ++i) drag.At(1 + i).MouseMove({p.x, p.y + 15.0f * static_cast<float>(i)});
  drag.At(12).MouseButton(0, false);
  input.SetScript(std::move(drag));
  Step(12);
  EXPECT_NEAR(ContentY(), 150, 0.5f) << "the content follows the pointer up by 150 units";
  EXPECT_NEAR(viewPanel->clipOffset.y, -150, 0.5f) << "while the visible area stays put";
  Step(120);
  EXPECT_EQ(clicks, 0) << "a drag is not a click";
  EXPECT_GE(ContentY(), 150) << "the flick carries on";
  EXPECT_LE(ContentY(), 300.01f) << "but never past the end";

  // Dragged past the top, it springs back.
  sv->ResetPosition();
  EXPECT_NEAR(ContentY(), 0, 0.01f);
  p = ScreenOf(&rows[0]->gameObject());
  InputScript pull;
  pull.At(0).MouseMove(p).At(1).MouseButton(0, true);
  for (int i = 1; i <= 5; ++i) pull.At(1 + i).MouseMove({p.x, p.y - 20.0f * static_cast<float>(i)});
  pull.At(10).MouseButton(0, false);
  input.SetScript(std::move(pull));
  // The pull of 5 x 20 units is over by frame 6 and the release comes at 10, so the content is
  // seen while still held 100 units past the top.
  Step(8);
  EXPECT_NEAR(ContentY(), -100, 0.5f);
  Step(120);
  EXPECT_NEAR(ContentY(), 0, 0.05f) << "back to the top";
  EXPECT_EQ(clicks, 0);
}

TEST_F(WidgetsScrollView, WheelAndDragAmount) {
  InputScript wheel;
  wheel.At(0).MouseMove(ScreenOf(&rows[0]->gameObject())).At(1).MouseWheel(-1);
  Run(std::move(wheel));
  EXPECT_NEAR(ContentY(), 60, 0.01f) << "one notch down shows what lies below";
  // Ten more notches of 60 would reach 660; the end of the travel holds the content at 300.
  for (int i = 0; i < 10; ++i) sv->Scroll(-1);
  EXPECT_NEAR(ContentY(), 300, 0.01f) << "the wheel stops at the end";

  // The amount is a share of the 300 units of travel, not of the 500 units of content, so a half
  // gives 150.
  sv->SetDragAmount(0, 0.5f);
  EXPECT_NEAR(ContentY(), 150, 0.01f);
  sv->SetDragAmount(0, 1);
  EXPECT_NEAR(ContentY(), 300, 0.01f);
  sv->ResetPosition();
  EXPECT_NEAR(ContentY(), 0, 0.01f);
  UICamera::Hit hit;
  Step();
  ASSERT_TRUE(UICamera::Raycast(ScreenOf(&rows[0]->gameObject()), hit));
}

TEST_F(WidgetsScrollView, KeepingABoxInViewMovesTheLeastNeeded) {
  // A row below the view: the offset brings its bottom edge to the view's bottom.
  Vector3 off = viewPanel->CalculateConstrainOffset({-140, -225}, {140, -175});
  // The box ends at -225 and the view at -100, so the content has to rise by -100 - (-225) = 125.
  EXPECT_NEAR(off.y, 125, 0.01f);
  off = viewPanel->CalculateConstrainOffset({-140, 0}, {140, 50});
  EXPECT_EQ(off, Vector3{}) << "inside already";
  SpringPanel* sp = SpringPanel::Begin(view, {0, 125, 0}, 13);
  Step(120);
  EXPECT_FALSE(sp->enabled());
  EXPECT_NEAR(ContentY(), 125, 0.01f);
  EXPECT_NEAR(viewPanel->clipOffset.y, -125, 0.01f);
}

}  // namespace
}  // namespace engine::test
