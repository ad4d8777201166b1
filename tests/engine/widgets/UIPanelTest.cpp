// [Widgets][Panel] When a panel rebuilds its draw calls: every change a widget makes is drawn in the frame it
// was made, however many frames in a row it changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UIFixture.h"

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

}  // namespace
}  // namespace engine::test
