// [Widgets][Layout] The root's scale and safe region, anchors, grids and tables; [Widgets][Panel] batching
// into draw calls, clipping and draw regions.
#include <gtest/gtest.h>

#include <cmath>

#include "UIFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UISlider.h"

namespace engine::test {
namespace {

// Checks where widgets end up and what the panel draws for them. Most tests build boxes or sprites
// under the fixture's screen panel, then call Step() so that the root, anchors and panel do their
// work in a frame, and read back transforms or draw call meshes. Grids and tables are laid out at
// once by Reposition(), and the progress bar updates its widgets inside SetValue(), so those need
// no frame. Expected positions are in root units, y up, with the origin at the centre of the
// screen.
class WidgetsLayout : public UIFixture {
protected:
  // A widget with a size but nothing to draw, for layout alone. pos is where the pivot sits, not
  // necessarily the middle.
  UIWidget* Box(SceneObject* parent, const std::string& name, Vector3 pos, int w, int h, UIPivot pivot = UIPivot::Center) {
    auto* wd = Child(parent, name, pos)->AddComponent<UIWidget>();
    wd->SetDimensions(w, h);
    wd->SetPivot(pivot);
    return wd;
  }
  // Sprites made here share one atlas, so only depth and what lies between them decide how they
  // batch.
  UISprite* Sprite(SceneObject* parent, const std::string& name, Vector3 pos, int w, int h, int depth) {
    auto* s = Child(parent, name, pos)->AddComponent<UISprite>();
    s->SetAtlas(UIAtlas::Load("ui/Atlases/Main"));
    s->SetSpriteName("white");
    s->SetDimensions(w, h);
    s->SetDepth(depth);
    return s;
  }
  // Needs a Step() first, since the panel builds its meshes during a frame. at() throws for an
  // index past the draw call objects.
  const Mesh& DrawCallMesh(size_t i) {
    return *panel->drawCallObjects().at(i)->GetComponent<MeshFilter>()->sharedMesh();
  }
};

TEST_F(WidgetsLayout, SceneFilesNameEnumerationsAndReportBadOnes) {
  // The capture has to exist before the load, because the bad pivot name is reported while the
  // scene is read.
  LogCapture log;
  // "@s" points to the object whose id is "s", which is the button's own object. The target
  // therefore resolves and only the method name is wrong, which shows up on the click and doesn't
  // stop the load.
  int id = world.LoadSceneFromText(R"({"objects": [{"name": "S", "components": [
      {"type": "UISprite", "atlas": "ui/Atlases/Main", "spriteName": "button", "spriteType": "Sliced",
       "pivot": "TopLeft", "width": 64, "height": 32, "depth": 3, "color": "#FF8000"},
      {"type": "UIButton", "onClick": [{"target": "@s", "method": "Nope"}]}], "id": "s"},
      {"name": "T", "components": [{"type": "UILabel", "pivot": "Nowhere", "overflow": "ResizeFreely"}]}]})",
                                   "enum test");
  ASSERT_GE(id, 0);
  auto* s = world.Find("S")->GetComponent<UISprite>();
  EXPECT_EQ(s->type(), UISpriteType::Sliced);
  EXPECT_EQ(s->pivot(), UIPivot::TopLeft);
  EXPECT_EQ(s->width(), 64);
  EXPECT_EQ(s->depth(), 3);
  EXPECT_EQ(s->color(), (Color{1, 128.0f / 255.0f, 0, 1}));
  auto* t = world.Find("T")->GetComponent<UILabel>();
  EXPECT_EQ(t->pivot(), UIPivot::Center) << "an unknown name keeps the default";
  EXPECT_EQ(t->overflow(), UILabelOverflow::ResizeFreely);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown value \"Nowhere\""));

  // A scene binding that reaches nobody says so when it fires.
  world.Find("S")->GetComponent<UIButton>()->OnClick();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nope has no receiver"));
}

TEST_F(WidgetsLayout, RootScaleAndSafeRegion) {
  UIRoot* r = root->GetComponent<UIRoot>();
  // SetUp leaves the camera at size 1; the root sizes it during the frame. An orthographic size is
  // half the height, hence 360 for 720 units.
  Step();
  EXPECT_EQ(r->activeHeight(), 720);
  EXPECT_FLOAT_EQ(camera->orthographicSize(), 360) << "the camera shows 720 units of height";
  EXPECT_EQ(root->transform().localScale(), (Vector3{1, 1, 1}));
  // The rectangle is left, bottom, right, top around the centre: 1280 x 720 gives -640, -360, 640,
  // 360.
  Vector4 s = r->safeRect();
  EXPECT_FLOAT_EQ(s.x, -640);
  EXPECT_FLOAT_EQ(s.w, 360);

  r->fitWidth = true;
  r->manualWidth = 1600;  // 1600 units across a 16:9 screen need 900 units of height
  EXPECT_EQ(r->activeHeight(), 900);
  r->fitWidth = false;
  // Flexible follows the screen's 720 pixels of height, and the maximum then cuts that to 600.
  r->scalingStyle = UIRoot::Scaling::Flexible;
  r->maximumHeight = 600;
  EXPECT_EQ(r->activeHeight(), 600);
  r->scalingStyle = UIRoot::Scaling::Constrained;

  // Given as x, y, width and height in fractions of the screen: the left edge is -640 + 0.1 * 1280
  // = -512 and the right is -512 + 0.8 * 1280 = 512.
  r->safeRegion = {0.1f, 0, 0.8f, 1};
  s = r->safeRect();
  EXPECT_FLOAT_EQ(s.x, -512);
  EXPECT_FLOAT_EQ(s.z, 512);
}

TEST_F(WidgetsLayout, AnchorsFollowTheirTargets) {
  UIWidget* full = Box(screen, "Full", {}, 10, 10, UIPivot::TopLeft);
  // An anchor is a target, a fraction across it (0 left or bottom, 1 right or top) and an offset
  // in units. Left is -640 + 20 = -620 and right is 640 - 20 = 620, so the width becomes 1240;
  // vertically, -350 to 350 gives 700.
  full->leftAnchor = {&root->transform(), 0, 20};
  full->rightAnchor = {&root->transform(), 1, -20};
  full->bottomAnchor = {&root->transform(), 0, 10};
  full->topAnchor = {&root->transform(), 1, -10};
  UIWidget* side = Box(screen, "Side", {}, 50, 30);
  side->leftAnchor = {&full->transform(), 1, 5};  // just right of full's right edge, keeping its width
  UIWidget* top = Box(screen, "Top", {100, 0, 0}, 80, 40, UIPivot::Top);
  // With a single anchor on an axis the widget moves and isn't stretched: its top goes to 360 - 30
  // = 330, which is also its position because the pivot is at the top.
  top->topAnchor = {&root->transform(), 1, -30};
  // One frame must be enough for the chain: side depends on full's new right edge at 620, not on
  // the 10 units it started with.
  Step();
  EXPECT_EQ(full->width(), 1240);
  EXPECT_EQ(full->height(), 700);
  EXPECT_EQ(full->transform().localPosition(), (Vector3{-620, 350, 0})) << "a top-left pivot sits at the top left";
  EXPECT_EQ(side->width(), 50);
  EXPECT_FLOAT_EQ(side->transform().localPosition().x, 620 + 5 + 25);
  EXPECT_EQ(top->height(), 40);
  EXPECT_FLOAT_EQ(top->transform().localPosition().y, 330);
  EXPECT_FLOAT_EQ(top->transform().localPosition().x, 100) << "an unanchored axis keeps its place";

  // The safe region moves what is anchored to the root.
  root->GetComponent<UIRoot>()->safeRegion = {0.25f, 0, 0.5f, 1};
  // The region now spans -320 to 320, 640 units, and full's two offsets of 20 come off that.
  Step();
  EXPECT_EQ(full->width(), 640 - 40);
}

TEST_F(WidgetsLayout, GridPlacesChildrenByCell) {
  SceneObject* g = Child(screen, "Grid");
  auto* grid = g->AddComponent<UIGrid>();
  grid->cellWidth = 100, grid->cellHeight = 50, grid->maxPerLine = 2;
  // Created in reverse alphabetical order, so hierarchy order and sorted order give different
  // cells.
  for (const char* n : {"e", "d", "c", "b", "a"}) Child(g, n);
  SceneObject* hidden = Child(g, "hidden");
  hidden->SetActive(false);
  grid->Reposition();
  // Cells fill left to right, then down. With two per line, "a" at index 4 lands in column 0 of
  // row 2, so y is -2 * 50 = -100.
  auto pos = [&](const char* n) { return g->transform().Find(n)->localPosition(); };
  EXPECT_EQ(pos("e"), (Vector3{0, 0, 0}));
  EXPECT_EQ(pos("d"), (Vector3{100, 0, 0}));
  EXPECT_EQ(pos("c"), (Vector3{0, -50, 0}));
  EXPECT_EQ(pos("a"), (Vector3{0, -100, 0}));
  EXPECT_EQ(grid->GetChildList().size(), 5u) << "inactive children take no cell";

  grid->sorting = UILayoutSorting::Alphabetic;
  grid->pivot = UIPivot::Center;
  grid->arrangement = UIGrid::Arrangement::Vertical;
  // Zero means no limit, so the five stay in one column. Their four steps of 50 span 200, and
  // centring puts half of that on each side.
  grid->maxPerLine = 0;
  grid->Reposition();
  // One column of five, centred: from +100 down to -100.
  EXPECT_EQ(pos("a"), (Vector3{0, 100, 0}));
  EXPECT_EQ(pos("e"), (Vector3{0, -100, 0}));

  int repositioned = 0;
  UIDelegates::Add(grid->onReposition, UIDelegate([&](SceneObject*) { ++repositioned; }));
  // The flag only asks for a layout; the grid does it in the next frame. The delegate was added
  // after the direct Reposition() calls, so the count covers this request alone.
  grid->repositionNow = true;
  Step();
  EXPECT_EQ(repositioned, 1);
}

TEST_F(WidgetsLayout, TableSizesRowsAndColumnsByContent) {
  SceneObject* t = Child(screen, "Table");
  auto* table = t->AddComponent<UITable>();
  table->columns = 1;
  table->padding = {5, 5};
  // The starting position is far off on purpose of the check: the table must replace it, not add
  // to it. Padding goes on both sides of a cell, so A's centre is at 5 + 50 = 55 across and 5 + 20
  // = 25 down.
  UIWidget* a = Box(t, "A", {300, 300, 0}, 100, 40);
  UIWidget* b = Box(t, "B", {}, 60, 80);
  table->Reposition();
  EXPECT_EQ(a->transform().localPosition(), (Vector3{55, -25, 0}));
  EXPECT_EQ(b->transform().localPosition(), (Vector3{35, -95, 0})) << "below A's 40 plus twice the padding";

  table->columns = 2;
  // Both now share a row and line up at its top. A's column takes 100 + 10, so B's centre is at
  // 110 + 5 + 30 = 145 across and 5 + 40 = 45 down.
  table->Reposition();
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 100 + 10 + 5 + 30) << "the second column starts after the first's width";
  EXPECT_FLOAT_EQ(b->transform().localPosition().y, -5 - 40);
}

TEST_F(WidgetsLayout, PanelBatchesRunsOfOneTexture) {
  // Created out of depth order, so the single batch of 3 * 4 = 12 vertices doesn't depend on the
  // order of creation.
  Sprite(screen, "A", {}, 50, 50, 1);
  Sprite(screen, "C", {}, 50, 50, 3);
  Sprite(screen, "B", {}, 50, 50, 2);
  Step();
  EXPECT_EQ(panel->drawCallCount(), 1) << "three sprites of one atlas draw at once";
  EXPECT_EQ(DrawCallMesh(0).vertexCount(), 12);

  auto* label = Child(screen, "Label")->AddComponent<UILabel>();
  label->SetText("Hi");
  // This ties with B's depth. Whichever of the two is drawn first, the label still falls between A
  // and C, so three runs result.
  label->SetDepth(2);
  label->SetOverflow(UILabelOverflow::ResizeFreely);
  Step();
  ASSERT_EQ(panel->drawCallCount(), 3) << "a label between them splits the run";
  auto objs = panel->drawCallObjects();
  // Rising render queues make the renderer keep the panel's order between separate draw calls.
  int q0 = objs[0]->GetComponent<MeshRenderer>()->sharedMaterial()->renderQueue();
  int q1 = objs[1]->GetComponent<MeshRenderer>()->sharedMaterial()->renderQueue();
  int q2 = objs[2]->GetComponent<MeshRenderer>()->sharedMaterial()->renderQueue();
  EXPECT_LT(q0, q1);
  EXPECT_LT(q1, q2);
  // The UI camera's culling mask holds only this layer, so draw call objects on another one
  // wouldn't be seen.
  for (SceneObject* o : objs) EXPECT_EQ(o->layer(), kUILayer);

  // A widget faded out is not drawn; a disabled panel shows nothing.
  label->SetAlpha(0);
  // With the label gone nothing separates the sprites, and they merge into one run again.
  Step();
  EXPECT_EQ(panel->drawCallCount(), 1);
  EXPECT_FALSE(label->isVisible());
  screen->SetActive(false);
  Step();
  // objs was taken while three draw calls were in use, so this also covers those given up when the
  // label faded.
  for (SceneObject* o : objs) EXPECT_FALSE(o->activeSelf());
}

TEST_F(WidgetsLayout, ClippingCutsQuadsAtTheRegion) {
  panel->clipping = UIClipping::Clip;
  // Centre x, centre y, width, height: the region runs from -50 to 50 on both axes. Big reaches
  // 100 each way and is cut, while Outside starts at 475 and drops out.
  panel->baseClipRegion = {0, 0, 100, 100};
  Sprite(screen, "Big", {}, 200, 200, 1);
  Sprite(screen, "Outside", {500, 0, 0}, 50, 50, 2);
  Step();
  ASSERT_EQ(panel->drawCallCount(), 1);
  const Mesh& m = DrawCallMesh(0);
  EXPECT_EQ(m.vertexCount(), 4) << "the sprite outside the region leaves nothing";
  // Mesh vertices are brought from world space into the panel's space first, because the root sits
  // at y -5000 and the clip region is relative to the panel.
  Matrix4x4 toPanel = screen->transform().worldToLocalMatrix();
  for (const Vector3& v : m.vertices()) {
    Vector3 p = toPanel.MultiplyPoint3x4(v);
    EXPECT_LE(std::fabs(p.x), 50.001f);
    EXPECT_LE(std::fabs(p.y), 50.001f);
  }
  // The texture coordinates are cut with the quad: the middle half of the sprite.
  const UISpriteData* white = UIAtlas::Load("ui/Atlases/Main")->GetSprite("white");
  Vector4 uv = UIAtlas::Load("ui/Atlases/Main")->OuterUV(*white);
  // Keeping 100 of 200 units leaves the part from one quarter to three quarters of the sprite's
  // width, which is the middle plus or minus a quarter of its UV range.
  float mid = (uv.x + uv.z) * 0.5f, quarter = (uv.z - uv.x) * 0.25f;
  float lo = 1, hi = 0;
  for (const Vector2& t : m.uv()) lo = std::min(lo, t.x), hi = std::max(hi, t.x);
  EXPECT_NEAR(lo, mid - quarter, 1e-5f);
  EXPECT_NEAR(hi, mid + quarter, 1e-5f);

  // Moving the clip offset moves the region, not the content.
  panel->clipOffset = {1000, 0};
  // The region now covers x from 950 to 1050, which misses both sprites, so no draw call is left.
  Step();
  EXPECT_EQ(panel->drawCallCount(), 0);
  EXPECT_FALSE(panel->IsVisible(screen->transform().position()));
}

TEST_F(WidgetsLayout, ProgressBarFillsItsForeground) {
  SceneObject* bar = Child(screen, "Bar");
  UISprite* bg = Sprite(bar, "Bg", {}, 200, 20, 1);
  UISprite* fg = Sprite(bar, "Fg", {}, 200, 20, 2);
  SceneObject* thumb = Child(bar, "Thumb");
  auto* p = bar->AddComponent<UIProgressBar>();
  p->backgroundWidget = bg;
  p->foregroundWidget = fg;
  p->thumb = &thumb->transform();
  int changes = 0;
  // While the callback runs, current() names the bar that changed, so a shared handler can tell
  // which one called it.
  UIDelegates::Add(p->onChange, UIDelegate([&](SceneObject*) {
    ++changes;
    EXPECT_EQ(UIProgressBar::current(), p);
  }));
  p->SetValue(0.25f);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(fg->drawRegion(), (Vector4{0, 0, 0.25f, 1}));
  // The thumb follows the end of the fill: -100 + 0.25 * 200 = -50.
  EXPECT_FLOAT_EQ(thumb->transform().localPosition().x, -50);
  p->SetValue(0.25f);
  EXPECT_EQ(changes, 1) << "no change, no callback";

  // Five steps include both ends, so they lie 0.25 apart: 0.3 * 4 = 1.2 rounds to 1, giving 0.25.
  p->numberOfSteps = 5;
  p->SetValue(0.3f);
  EXPECT_FLOAT_EQ(p->value(), 0.25f) << "snapped to quarters";
  p->fillDirection = UIProgressFill::RightToLeft;
  // Values past 1 are clamped before they are stored.
  p->SetValue(1.5f);
  EXPECT_FLOAT_EQ(p->value(), 1.0f);
  p->SetValue(0.5f);
  // Filling from the right keeps the far half of the sprite: the region starts at 1 - 0.5 and ends
  // at 1.
  EXPECT_EQ(fg->drawRegion(), (Vector4{0.5f, 0, 1, 1}));

  // A filled sprite shows the value by its fill amount instead.
  fg->SetType(UISpriteType::Filled);
  // The direction is still right to left, which a filled sprite expresses through its invert flag.
  p->SetValue(0.75f);
  EXPECT_FLOAT_EQ(fg->fillAmount(), 0.75f);
  EXPECT_TRUE(fg->invert());
}

}  // namespace
}  // namespace engine::test
