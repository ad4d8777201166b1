// [Widgets][Panel] When a panel rebuilds its draw calls: every change a widget makes is drawn in the frame it
// was made, however many frames in a row it changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/widgets/UITexture.h"

namespace engine::test {
namespace {

class WidgetsPanel : public UIFixture {
protected:
  UISprite* Sprite(const std::string& name) {
    auto* s = Child(screen, name)->AddComponent<UISprite>();
    s->SetAtlas(UIAtlas::Load("ui/Atlases/Main"));
    s->SetSpriteName("white");
    s->SetDimensions(50, 50);
    return s;
  }
};

TEST_F(WidgetsPanel, AChangeInEachFrameIsDrawnInThatFrame) {
  UISprite* s = Sprite("S");
  Step();
  ASSERT_EQ(panel->drawCallCount(), 1);

  // Each frame: the colour set in it (none for a still frame), whether the sprite shows, and what is drawn.
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
  struct Frame {
    std::optional<Color> set;
    bool shown;
    Color drawn;
  };
  const Frame frames[] = {
      {red, true, red},       // the first change after the first build
      {green, true, green},   // one in the very next frame
      {blue, true, blue},     // and in the one after
      {{}, true, blue},       // a still frame keeps what was drawn
      {grey, true, grey},     // a change after a still frame
      {red, false, red},      // changed while hidden: nothing drawn
      {green, false, green},  // changed again while hidden
      {{}, true, green},      // shown again with its latest colour
      {blue, true, blue},     // and changed in the frame after
  };
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE("frame " + std::to_string(n++));
    if (f.set) s->SetColor(*f.set);
    s->SetAlpha(f.shown ? 1.0f : 0.0f);
    Step();
    std::vector<Color32> drawn = DrawnColors();
    if (!f.shown) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, std::vector<Color32>(drawn.size(), Color32::FromColor(f.drawn)));
  }
}

// What panels and widgets keep between frames (the rectangles above a widget, the widgets below a panel, the
// cameras below a root) follows every change of the hierarchy made since.
TEST_F(WidgetsPanel, KeptLookupsFollowHierarchyChanges) {
  UISprite* s = Sprite("S");
  SceneObject* holderA = Child(screen, "A");
  auto* a = holderA->AddComponent<UIWidget>();
  a->SetAlpha(0.5f);
  SceneObject* holderB = Child(screen, "B");
  auto* b = holderB->AddComponent<UIWidget>();
  b->SetAlpha(0.25f);
  Step();
  EXPECT_FLOAT_EQ(s->finalAlpha(), 1.0f);

  s->transform().SetParent(&holderA->transform(), false);
  EXPECT_FLOAT_EQ(s->finalAlpha(), 0.5f) << "re-parented under a faded container";
  holderA->transform().SetParent(&holderB->transform(), false);
  EXPECT_FLOAT_EQ(s->finalAlpha(), 0.125f) << "its parent moved under another";
  auto* extra = holderB->AddComponent<UITexture>();
  extra->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(s->finalAlpha(), 0.0625f) << "a rectangle added above";
  DestroyImmediate(extra);
  EXPECT_FLOAT_EQ(s->finalAlpha(), 0.125f) << "and destroyed again";
  EXPECT_EQ(s->parentRect(), a);
  DestroyImmediate(a);
  EXPECT_EQ(s->parentRect(), b);
  Step();

  // The panel draws widgets added, shown, hidden, moved under another panel or destroyed since its last build.
  auto drawn = [&] { return DrawnColors().size() / 4; };
  ASSERT_EQ(drawn(), 1u);
  UISprite* t = Sprite("T");
  Step();
  EXPECT_EQ(drawn(), 2u) << "added";
  t->gameObject().SetActive(false);
  Step();
  EXPECT_EQ(drawn(), 1u) << "hidden";
  t->gameObject().SetActive(true);
  Step();
  EXPECT_EQ(drawn(), 2u) << "shown";
  SceneObject* nested = Child(screen, "Nested");
  nested->AddComponent<UIPanel>();
  t->transform().SetParent(&nested->transform(), false);
  Step();
  EXPECT_EQ(drawn(), 1u) << "drawn by the nested panel now";
  DestroyImmediate(nested->GetComponent<UIPanel>());
  Step();
  EXPECT_EQ(drawn(), 2u) << "the nested panel gone, this one draws it again";
  DestroyImmediate(&t->gameObject());
  Step();
  EXPECT_EQ(drawn(), 1u) << "destroyed";

  // A UI camera added under the root after the first frames is sized with the others.
  SceneObject* second = Child(root, "Second");
  auto* cam = second->AddComponent<Camera>();
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(1);
  Step();
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 1.0f) << "not a UI camera: left alone";
  second->AddComponent<UICamera>();
  Step();
  EXPECT_FLOAT_EQ(cam->orthographicSize(), camera->orthographicSize());
  EXPECT_GT(cam->orthographicSize(), 1.0f);
}

}  // namespace
}  // namespace engine::test
