// Panels: they gather the widgets below them (down to the next panel), sort them by depth and batch their
// quads into draw calls, one per run of widgets that share a texture. A draw call is a mesh drawn by the
// render module on the panel's layer, so a UI camera whose culling mask holds that layer shows it; panels draw
// in order of their depth, each draw call with its own render queue from 3000 up.
//
// A clipping panel shows only what lies inside its clip region: baseClipRegion (centre x, centre y, width,
// height in the panel's local space) moved by clipOffset. Scroll views move the panel and counter-move the
// offset, so the region stays put while the content slides. Clipping is done on the quads themselves, so it
// costs no draw calls and works for nested panels.
//
// Panels update once per frame, after every other LateUpdate: anchors first, then geometry.
#pragma once

#include <memory>
#include <vector>

#include "engine/widgets/UIRect.h"
#include "engine/widgets/UIRoot.h"

namespace engine {

class SceneObject;
class UIWidget;
class MeshFilter;
class MeshRenderer;
class Material;
class Mesh;
class Texture;

enum class UIClipping { None, Clip };
inline constexpr const char* kUIClippingNames[] = {"None", "Clip"};

class UIPanel final : public UIRect {
  ENGINE_COMPONENT(UIPanel)
  UIPanel() = default;
  UIPanel(const UIPanel& o);
  ~UIPanel() override;

  // Enabled panels, in the order they draw (depth, then creation).
  static std::vector<UIPanel*> SortedList();
  // The nearest panel on this object or a parent.
  static UIPanel* Find(const Transform& t);

  float alpha() const override { return mAlpha; }
  void SetAlpha(float a) override;
  int depth() const { return mDepth; }
  void SetDepth(int d) { mDepth = d; }

  UIClipping clipping = UIClipping::None;
  Vector4 baseClipRegion{0, 0, 300, 200};
  Vector2 clipOffset;
  bool hasClipping() const { return clipping != UIClipping::None; }
  // The clip region with the offset applied: centre x, centre y, width, height (panel space).
  Vector4 finalClipRegion() const;
  // The screen's safe region in this panel's space when it does not clip. x0, y0, x1, y1.
  Vector4 viewRect() const;
  // Inside this panel's region and every clipping panel's above it.
  bool IsVisible(Vector3 worldPoint) const;
  // The offset (panel space) that brings a box [min, max] (panel space) inside the clip region with the least
  // movement; a box larger than the region is moved so that it covers it.
  Vector3 CalculateConstrainOffset(Vector2 min, Vector2 max) const;
  void GetWorldCorners(Vector3 out[4]) const override;

  // Marks the panel for a rebuild; its widgets are sorted by depth again.
  void Refresh() { mRebuild = true; }
  // Builds every panel's draw calls now (otherwise done once per frame after LateUpdate).
  static void UpdateAll();

  // What the last build produced (tests, diagnostics).
  int drawCallCount() const { return mDrawCallCount; }
  const std::vector<UIWidget*>& widgets() const { return mWidgets; }
  // The draw-call objects in draw order (the first drawCallCount() are in use).
  std::vector<SceneObject*> drawCallObjects() const;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  int UpdateOrder() const override { return 1000000; }

protected:
  void ApplyAnchoredRect(const Vector4& rect) override;
  Vector4 CurrentRectInParent() const override;

private:
  struct DrawCall {
    Ref<SceneObject> object;
    Ref<MeshFilter> filter;
    Ref<MeshRenderer> renderer;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::shared_ptr<Texture> texture;
  };
  void CollectWidgets(Transform& t, std::vector<UIWidget*>& out);
  // The widgets this panel draws in hierarchy order, found again only when something below it changed.
  const std::vector<UIWidget*>& Collected();
  // The nearest panel above this one's object, and the root above it, kept while its ancestry stands.
  const UIPanel* parentPanel() const;
  const UIRoot* root() const;
  void Build(int& renderQueue);
  DrawCall& DrawCallAt(size_t index, const std::shared_ptr<Texture>& texture);
  void HideDrawCalls(size_t from);

  // What the last build was made from: when nothing in it changed, the draw calls stand as they are.
  struct Signature {
    const UIWidget* widget;
    uint32_t stamp;
    float alpha;
    int depth;
    Vector4 region;
    bool enabled, changed;
    bool operator==(const Signature&) const = default;
  };
  std::vector<Signature> mSignature, mScratchSignature;
  std::vector<Vector4> mClipSignature;

  float mAlpha = 1;
  int mDepth = 0;
  bool mRebuild = true;
  int mDrawCallCount = 0;
  std::vector<UIWidget*> mWidgets;  // valid during and right after a build
  std::vector<UIWidget*> mCollected;
  uint64_t mCollectedStamp = 0;
  std::vector<int> mSortedDepths;  // the depths mWidgets was sorted by, in its order
  bool mSorted = false;
  mutable Ref<UIPanel> mParentPanel;
  mutable uint64_t mParentPanelStamp = 0;
  mutable Ref<UIRoot> mRoot;
  mutable uint64_t mRootStamp = 0;
  struct Clip {
    Matrix4x4 toLocal;
    Vector4 rect;
  };
  std::vector<Clip> mClips;
  std::vector<Vector4> mScratchClipSignature;
  std::vector<DrawCall> mDrawCalls;
  uint64_t mOrder = 0;
  int64_t mBuiltFrame = -1;
};

}  // namespace engine
