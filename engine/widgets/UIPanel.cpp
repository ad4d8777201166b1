/*
 * Turns the widgets below a panel into textured, clipped meshes. Enabled panels stand in one
 * shared registry, and the first LateUpdate of a frame builds them all in depth order. A build
 * updates anchors and layout, sorts the widgets by depth and compares a signature with the last
 * build; only on a difference does it cut the quads, batch them by texture and fill the draw call
 * objects. One render queue counter runs through all the builds, so later panels draw over earlier
 * ones. Clip regions are held as centre and size, but the clipping code works on edges.
 */
#include "engine/widgets/UIPanel.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/widgets/UIReflect.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIPanel)

namespace {

std::vector<UIPanel*>& Registry() {
  static std::vector<UIPanel*> list;
  return list;
}

// An alpha-blended, unlit shader that multiplies vertex colour by the texture. The "Particles" shader does
// exactly that with a tint of 0.5 (it doubles its tint); a dedicated "UI" shader is used when there is one.
const std::string& UIShaderName() {
  // Chosen once, at the first call; a "UI" shader that appears later is not picked up.
  static const std::string name = [] {
    const auto& names = Shader::Names();
    return std::find(names.begin(), names.end(), "UI") != names.end() ? std::string("UI") : std::string("Particles");
  }();
  return name;
}

// A vertex being clipped: its world position, its position in the clip space being tested, uv and colour.
struct ClipVertex {
  Vector3 world;
  // Starts as the widget's local position for the draw region cut; ClipPolygon then overwrites it
  // for each clipping panel.
  Vector2 local;
  Vector2 uv;
  Color color;
};

// Local is interpolated too, so the next edge in the same space can test a new vertex without
// transforming it again.
ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t) {
  return {Vector3::LerpUnclamped(a.world, b.world, t),
          {a.local.x + (b.local.x - a.local.x) * t, a.local.y + (b.local.y - a.local.y) * t},
          {a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t},
          Color::LerpUnclamped(a.color, b.color, t)};
}

// Sutherland-Hodgman against one axis-aligned edge: keeps the side where sign * (coord - limit) >= 0.
void ClipEdge(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& scratch, int axis, float limit, float sign) {
  scratch.clear();
  const size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const ClipVertex& a = poly[i];
    const ClipVertex& b = poly[(i + 1) % n];
    float da = sign * ((axis == 0 ? a.local.x : a.local.y) - limit);
    float db = sign * ((axis == 0 ? b.local.x : b.local.y) - limit);
    if (da >= 0) scratch.push_back(a);
    // The signs differ here, so da - db cannot be zero. With limit 10 and sign 1, an edge from x =
    // 6 to x = 14 has da = -4 and db = 4, so t = 0.5 and the new vertex lies at x = 10.
    if ((da >= 0) != (db >= 0)) scratch.push_back(LerpVertex(a, b, da / (da - db)));
  }
  // The result goes back into poly, and both vectors keep their storage for the next edge.
  poly.swap(scratch);
}

// Clips the polygon to a rectangle (x0, y0, x1, y1) in the space that `toSpace` maps world positions into.
void ClipPolygon(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& scratch, const Matrix4x4& toSpace,
                 const Vector4& rect) {
  bool allInside = true;
  for (ClipVertex& v : poly) {
    Vector3 p = toSpace.MultiplyPoint3x4(v.world);
    v.local = {p.x, p.y};
    if (p.x < rect.x || p.x > rect.z || p.y < rect.y || p.y > rect.w) allInside = false;
  }
  // The loop had to visit every vertex even after one was found outside, because the edge cuts
  // below read the local positions it fills in.
  if (allInside) return;
  ClipEdge(poly, scratch, 0, rect.x, 1);
  if (poly.size() >= 3) ClipEdge(poly, scratch, 0, rect.z, -1);
  if (poly.size() >= 3) ClipEdge(poly, scratch, 1, rect.y, 1);
  if (poly.size() >= 3) ClipEdge(poly, scratch, 1, rect.w, -1);
  // Fewer than three vertices have no area. An empty polygon is what tells Build to skip the
  // remaining clips.
  if (poly.size() < 3) poly.clear();
}

// One mesh in the making. The first three arrays run in parallel, one entry per vertex.
struct Batch {
  std::vector<Vector3> positions;
  std::vector<Vector2> uvs;
  std::vector<Color32> colors;
  std::vector<uint32_t> indices;
  void Clear() {
    positions.clear(), uvs.clear(), colors.clear(), indices.clear();
  }
  // A convex polygon in clockwise order (seen from the UI camera), as a fan.
  void Add(const std::vector<ClipVertex>& poly, float alpha) {
    uint32_t base = static_cast<uint32_t>(positions.size());
    for (const ClipVertex& v : poly) {
      positions.push_back(v.world);
      uvs.push_back(v.uv);
      Color c = v.color;
      c.a *= alpha;
      colors.push_back(Color32::FromColor(c));
    }
    // A quad added at base 8 gives the triangles 8, 9, 10 and 8, 10, 11. Writing i + 1 < size, not
    // i < size - 1, keeps the unsigned arithmetic from wrapping on an empty polygon.
    for (uint32_t i = 1; i + 1 < poly.size(); ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
  }
};

}  // namespace

// Copies the settings only. Draw calls, caches and signatures belong to one panel, and the copy
// enters the registry through its own OnEnable.
UIPanel::UIPanel(const UIPanel& o)
    : UIRect(o),
      clipping(o.clipping),
      baseClipRegion(o.baseClipRegion),
      clipOffset(o.clipOffset),
      mAlpha(o.mAlpha),
      mDepth(o.mDepth) {}

// Erasing does nothing if OnDisable has already taken the panel out of the list.
UIPanel::~UIPanel() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::vector<UIPanel*> UIPanel::SortedList() {
  std::vector<UIPanel*> list = Registry();
  std::stable_sort(list.begin(), list.end(), [](UIPanel* a, UIPanel* b) {
    if (a->mDepth != b->mDepth) return a->mDepth < b->mDepth;
    return a->mOrder < b->mOrder;
  });
  return list;
}

// Starts at t itself, so the nearest panel wins and an object's own panel counts; parentPanel
// passes the parent to leave itself out.
UIPanel* UIPanel::Find(const Transform& t) {
  for (const Transform* p = &t; p; p = p->parent())
    if (UIPanel* panel = p->gameObject().GetComponent<UIPanel>()) return panel;
  return nullptr;
}

void UIPanel::SetAlpha(float a) { mAlpha = Mathf::Clamp01(a); }

// x and y are the centre, z and w the size; the offset moves the centre only.
Vector4 UIPanel::finalClipRegion() const {
  return {baseClipRegion.x + clipOffset.x, baseClipRegion.y + clipOffset.y, baseClipRegion.z, baseClipRegion.w};
}

// Returns edges (min x, min y, max x, max y) in the panel's local space, not centre and size. A
// region with centre (10, 0) and size 100 by 40 gives -40, -20, 60, 20. Without clipping the
// root's safe corners are used, and without a root a very large square.
Vector4 UIPanel::viewRect() const {
  if (hasClipping()) {
    Vector4 c = finalClipRegion();
    return {c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.x + c.z * 0.5f, c.y + c.w * 0.5f};
  }
  const UIRoot* r0 = root();
  if (!r0) return {-1e6f, -1e6f, 1e6f, 1e6f};
  Vector3 w[4];
  r0->GetSafeWorldCorners(w);
  Matrix4x4 toLocal = transform().worldToLocalMatrix();
  // Starts inside out so that the first corner sets all four edges. Each corner is compared on
  // every side because a rotated panel can change which one is leftmost or lowest.
  Vector4 r{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Vector3& c : w) {
    Vector3 p = toLocal.MultiplyPoint3x4(c);
    r.x = std::min(r.x, p.x), r.y = std::min(r.y, p.y), r.z = std::max(r.z, p.x), r.w = std::max(r.w, p.y);
  }
  return r;
}

// Corner order is bottom left, top left, top right, bottom right, on the panel's z = 0 plane.
void UIPanel::GetWorldCorners(Vector3 out[4]) const {
  Vector4 r = viewRect();
  const Matrix4x4& m = transform().localToWorldMatrix();
  out[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
  out[1] = m.MultiplyPoint3x4({r.x, r.w, 0});
  out[2] = m.MultiplyPoint3x4({r.z, r.w, 0});
  out[3] = m.MultiplyPoint3x4({r.z, r.y, 0});
}

// The ancestors are searched again only when the ancestry stamp differs; a null result is kept in
// the same way.
const UIPanel* UIPanel::parentPanel() const {
  const uint64_t stamp = transform().ancestryStamp();
  if (mParentPanelStamp != stamp) {
    mParentPanelStamp = stamp;
    const Transform* p = transform().parent();
    mParentPanel = p ? Find(*p) : nullptr;
  }
  return mParentPanel.Get();
}

const UIRoot* UIPanel::root() const {
  const uint64_t stamp = transform().ancestryStamp();
  if (mRootStamp != stamp) {
    mRootStamp = stamp;
    mRoot = UIRoot::FindFor(transform());
  }
  return mRoot.Get();
}

// The point must lie within the region of this panel and of every clipping panel above it, each
// tested in its own local space. Points on an edge count as inside, and depth along z is ignored.
bool UIPanel::IsVisible(Vector3 worldPoint) const {
  for (const UIPanel* p = this; p; p = p->parentPanel()) {
    if (!p->hasClipping()) continue;
    Vector3 l = p->transform().InverseTransformPoint(worldPoint);
    Vector4 c = p->finalClipRegion();
    if (l.x < c.x - c.z * 0.5f || l.x > c.x + c.z * 0.5f || l.y < c.y - c.w * 0.5f || l.y > c.y + c.w * 0.5f)
      return false;
  }
  return true;
}

// Returns the shift to add to content spanning min to max, in the panel's local space. For a
// visible range of 0 to 100, content at 120 to 150 gets -50 and ends at 100.
Vector3 UIPanel::CalculateConstrainOffset(Vector2 min, Vector2 max) const {
  Vector4 v = viewRect();
  auto axis = [](float lo, float hi, float clipLo, float clipHi) {
    if (hi - lo <= clipHi - clipLo) {
      if (lo < clipLo) return clipLo - lo;
      if (hi > clipHi) return clipHi - hi;
      return 0.0f;
    }
    // Larger than the region: keep it covering the region.
    if (lo > clipLo) return clipLo - lo;
    // Oversized content can leave a gap on one side only, so one correction is enough: for 0 to
    // 100, content at 20 to 150 gets -20 and then spans 0 to 130.
    if (hi < clipHi) return clipHi - hi;
    return 0.0f;
  };
  return {axis(min.x, max.x, v.x, v.z), axis(min.y, max.y, v.y, v.w), 0};
}

void UIPanel::ApplyAnchoredRect(const Vector4& r) {
  // Anchoring a panel sets its clip region; the panel itself stays where it is.
  Vector3 p = transform().localPosition(), s = transform().localScale();
  // A zero scale counts as 1, which avoids dividing by zero.
  float sx = s.x != 0 ? s.x : 1, sy = s.y != 0 ? s.y : 1;
  float x0 = (r.x - p.x) / sx, x1 = (r.z - p.x) / sx, y0 = (r.y - p.y) / sy, y1 = (r.w - p.y) / sy;
  // The offset is taken off because finalClipRegion adds it again: edges 0 and 200 with an offset
  // of 30 store a centre of 70, and the final centre is 100.
  baseClipRegion = {(x0 + x1) * 0.5f - clipOffset.x, (y0 + y1) * 0.5f - clipOffset.y, x1 - x0, y1 - y0};
}

// Applies scale and position to the local edges, the reverse of the mapping in ApplyAnchoredRect.
// Neither takes rotation into account.
Vector4 UIPanel::CurrentRectInParent() const {
  Vector4 c = viewRect();
  Vector3 p = transform().localPosition(), s = transform().localScale();
  return {p.x + c.x * s.x, p.y + c.y * s.y, p.x + c.z * s.x, p.y + c.w * s.y};
}

void UIPanel::OnEnable() {
  UIRect::OnEnable();
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), this) == r.end()) {
    // A fresh number at every registration, so a panel that is disabled and enabled again moves
    // behind others of equal depth in the order and draws after them.
    static uint64_t order = 0;
    mOrder = ++order;
    r.push_back(this);
  }
  // OnDisable hid the draw calls, so the next Build must not take the unchanged path, which does
  // not show them again.
  mRebuild = true;
}

void UIPanel::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  // The objects are hidden, not destroyed, so that enabling the panel again can reuse them.
  HideDrawCalls(0);
  mDrawCallCount = 0;
  for (UIWidget* w : mWidgets)
    if (w && w->IsAlive()) w->mVisible = false;
  mWidgets.clear();
  // mWidgets is empty now while mCollected may still be current, so the next Build has to fill the
  // list from it again.
  mSorted = false;
}

// The draw call objects are kept across scene loads, so the panel has to destroy them itself.
void UIPanel::OnDestroy() {
  for (DrawCall& d : mDrawCalls)
    if (SceneObject* o = d.object.Get()) engine::Destroy(o);
  mDrawCalls.clear();
}

void UIPanel::LateUpdate() {
  // The first panel to get here in a frame builds them all, so every panel draws with this frame's state.
  if (mBuiltFrame == World::Get().frameCount()) return;
  UpdateAll();
}

void UIPanel::UpdateAll() {
  int64_t frame = World::TryGet() ? World::Get().frameCount() : 0;
  // Passed by reference through every Build, one number per draw call. If the first panel uses
  // three, the second starts at Transparent + 3.
  int queue = RenderQueue::Transparent;
  // Every frame: sorted into storage kept from the last one, by a key that leaves no ties (so std::sort,
  // which needs no buffer, orders them as the stable sort of SortedList does).
  static std::vector<UIPanel*> panels;
  panels.assign(Registry().begin(), Registry().end());
  std::sort(panels.begin(), panels.end(), [](UIPanel* a, UIPanel* b) {
    if (a->mDepth != b->mDepth) return a->mDepth < b->mDepth;
    return a->mOrder < b->mOrder;
  });
  for (UIPanel* p : panels) {
    p->mBuiltFrame = frame;
    p->Build(queue);
  }
}

void UIPanel::CollectWidgets(Transform& t, std::vector<UIWidget*>& out) {
  SceneObject& o = t.gameObject();
  // An inactive object cuts off its whole subtree.
  if (!o.activeInHierarchy()) return;
  // The panel's own object is exempt; without that test the walk would stop at its first step.
  if (&t != &transform() && o.GetComponent<UIPanel>()) return;  // a nested panel draws its own
  // One list goes through the whole recursion, parents before children, which gives the hierarchy
  // order that Build uses to break depth ties.
  o.GetComponents(out);
  for (Transform* c : t.children()) CollectWidgets(*c, out);
}

// Includes hidden objects kept for reuse, so there can be more of them than the last build used.
std::vector<SceneObject*> UIPanel::drawCallObjects() const {
  std::vector<SceneObject*> out;
  for (const DrawCall& d : mDrawCalls)
    if (SceneObject* o = d.object.Get()) out.push_back(o);
  return out;
}

UIPanel::DrawCall& UIPanel::DrawCallAt(size_t index, const std::shared_ptr<Texture>& texture) {
  while (mDrawCalls.size() <= index) mDrawCalls.emplace_back();
  DrawCall& d = mDrawCalls[index];
  if (!d.object) {
    SceneObject* o = SceneObject::Create("UIDrawCall " + gameObject().name() + " " + std::to_string(index));
    World::Get().DontDestroyOnLoad(o);
    d.object = o;
    d.filter = o->AddComponent<MeshFilter>();
    d.renderer = o->AddComponent<MeshRenderer>();
    d.renderer->SetShadowCastingMode(ShadowCastingMode::Off);
    d.renderer->SetReceiveShadows(false);
    d.mesh = std::make_shared<Mesh>();
    d.mesh->SetName(o->name());
    d.filter->SetSharedMesh(d.mesh);
    d.material = Material::Create(UIShaderName());
    d.material->SetName(o->name());
    if (UIShaderName() == "Particles") d.material->SetColor("_TintColor", {0.5f, 0.5f, 0.5f, 0.5f});
    d.renderer->SetSharedMaterial(d.material);
  }
  if (d.texture != texture) {
    d.texture = texture;
    d.material->SetMainTexture(texture);
  }
  // Layer and active state are written only when they differ; the object may have been hidden by
  // an earlier, smaller build.
  if (d.object->layer() != gameObject().layer()) d.object->SetLayer(gameObject().layer());
  if (!d.object->activeSelf()) d.object->SetActive(true);
  return d;
}

void UIPanel::HideDrawCalls(size_t from) {
  for (size_t i = from; i < mDrawCalls.size(); ++i)
    if (SceneObject* o = mDrawCalls[i].object.Get(); o && o->activeSelf()) o->SetActive(false);
}

const std::vector<UIWidget*>& UIPanel::Collected() {
  const uint64_t stamp = transform().subtreeStamp();
  if (stamp != mCollectedStamp) {
    mCollectedStamp = stamp;
    mCollected.clear();
    CollectWidgets(transform(), mCollected);
    // A new list makes the sorted copy stale even if the depths happen to match.
    mSorted = false;
  }
  return mCollected;
}

// renderQueue comes in as the first free number and goes out past the last one used, on the
// unchanged path as well.
void UIPanel::Build(int& renderQueue) {
  // The panel goes first, since its own anchors can set the clip region that is read further down.
  UpdateAnchors();
  const std::vector<UIWidget*>& collected = Collected();
  // Anchors come before layout because they can set the size that text wraps to, and the collider
  // comes last so that it follows the final size.
  for (UIWidget* w : collected) {
    w->UpdateAnchors();
    w->UpdateLayout();
    w->ResizeCollider();
  }
  // By depth, ties in hierarchy order; sorted again only when the widgets or one of their depths changed.
  bool sorted = mSorted && mSortedDepths.size() == mWidgets.size();
  for (size_t i = 0; sorted && i < mWidgets.size(); ++i) sorted = mWidgets[i]->depth() == mSortedDepths[i];
  if (!sorted) {
    // Starts again from hierarchy order, because sorting the old order in place would keep
    // outdated ties. If A precedes B in the hierarchy but was sorted after it, giving both the
    // same depth must put A first again.
    mWidgets.assign(collected.begin(), collected.end());
    std::stable_sort(mWidgets.begin(), mWidgets.end(),
                     [](UIWidget* a, UIWidget* b) { return a->depth() < b->depth(); });
    mSortedDepths.clear();
    for (const UIWidget* w : mWidgets) mSortedDepths.push_back(w->depth());
    mSorted = true;
  }

  // Every clipping panel from this one up clips this panel's quads.
  std::vector<Clip>& clips = mClips;
  clips.clear();
  for (const UIPanel* p = this; p; p = p->parentPanel()) {
    if (!p->hasClipping()) continue;
    Vector4 c = p->finalClipRegion();
    clips.push_back({p->transform().worldToLocalMatrix(),
                     {c.x - c.z * 0.5f, c.y - c.w * 0.5f, c.x + c.z * 0.5f, c.y + c.w * 0.5f}});
  }

  // A still UI costs no rebuild: same widgets, same places, same looks, same clipping.
  std::vector<Vector4>& clipSig = mScratchClipSignature;
  clipSig.clear();
  for (const Clip& c : clips) clipSig.push_back(c.rect);
  // A clip rectangle is local to its panel and stays the same when that panel moves, so the
  // transform's stamp is compared as well.
  for (const UIPanel* p = this; p; p = p->parentPanel())
    if (p->hasClipping()) clipSig.push_back({static_cast<float>(p->transform().changeStamp()), 0, 0, 0});
  // Entries follow the draw order, so a mere reordering counts as a difference.
  mScratchSignature.clear();
  for (const UIWidget* w : mWidgets)
    mScratchSignature.push_back({w, w->transform().changeStamp(), w->enabled() ? w->finalAlpha() : -1, w->depth(),
                                 w->drawRegion(), w->enabled(), w->changed()});
  if (!mRebuild && mScratchSignature == mSignature && clipSig == mClipSignature) {
    // Queue numbers are handed out even when nothing changed here: if a panel below grows from two
    // draw calls to three, this panel's must all move up by one.
    for (int i = 0; i < mDrawCallCount; ++i) {
      DrawCall& d = mDrawCalls[static_cast<size_t>(i)];
      if (d.material && d.material->renderQueue() != renderQueue) d.material->SetRenderQueue(renderQueue);
      ++renderQueue;
    }
    return;
  }
  mSignature.swap(mScratchSignature);
  mClipSignature.swap(clipSig);
  mRebuild = false;

  // Shared by all panels to keep their storage between builds, so Build must not call itself or
  // run on two threads.
  static Batch batch;
  static std::vector<ClipVertex> poly, scratch;
  size_t count = 0;
  std::shared_ptr<Texture> batchTexture;
  // Needed beside batchTexture, which is null at the start: a first piece without a texture would
  // otherwise seem to match and be added to geometry left over in the static batch.
  bool open = false;
  // Closes the current batch into the next draw call. A batch whose quads were all clipped away
  // takes neither a draw call nor a queue number.
  auto flush = [&] {
    if (!open) return;
    open = false;
    if (batch.indices.empty()) return;
    DrawCall& d = DrawCallAt(count++, batchTexture);
    Mesh& m = *d.mesh;
    // Re-upload only what changed: a still UI costs no GPU traffic.
    bool same = m.vertices() == batch.positions && m.uv() == batch.uvs && m.colors32() == batch.colors &&
                m.subMeshCount() == 1 && m.GetTriangles(0) == batch.indices;
    if (!same) {
      // Cleared first, because the old triangles could refer to vertices beyond the end of a
      // shorter array.
      m.Clear();
      m.SetVertices(batch.positions);
      m.SetUVs(batch.uvs);
      m.SetColors(batch.colors);
      m.SetTriangles(batch.indices, 0);
      m.RecalculateBounds();
    }
    if (d.material->renderQueue() != renderQueue) d.material->SetRenderQueue(renderQueue);
    ++renderQueue;
  };

  for (UIWidget* w : mWidgets) {
    w->mPanel = this;
    w->mVisible = false;
    if (!w->enabled()) continue;
    float fa = w->finalAlpha();
    if (fa < 0.001f) continue;
    const UIGeometry& g = w->geometry();
    if (g.empty()) continue;
    // Means the widget has geometry to draw; it stays true even if clipping then removes every
    // quad.
    w->mVisible = true;
    const Matrix4x4& toWorld = w->transform().localToWorldMatrix();
    const Vector4 region = w->drawRegion();
    const bool cropped = !(region.x == 0 && region.y == 0 && region.z == 1 && region.w == 1);
    const Vector4 drawn = w->drawingDimensions();
    for (const UIGeometry::Piece& piece : g.pieces) {
      if (piece.positions.empty()) continue;
      // Only neighbours in depth order share a batch, which preserves the painting order: textures
      // A, A, B, A make three draw calls.
      if (!open || piece.texture != batchTexture) {
        flush();
        batch.Clear();
        batchTexture = piece.texture;
        open = true;
      }
      // Four vertices make a quad; an incomplete group at the end is ignored.
      for (size_t q = 0; q + 3 < piece.positions.size(); q += 4) {
        poly.clear();
        for (size_t k = 0; k < 4; ++k) {
          const Vector3& lp = piece.positions[q + k];
          poly.push_back({toWorld.MultiplyPoint3x4(lp), {lp.x, lp.y}, piece.uvs[q + k], piece.colors[q + k]});
        }
        // Must come before the panel clips, since ClipPolygon replaces the widget-local positions
        // that this cut tests.
        if (cropped) {
          // The widget's own draw region, in its local space (the positions are local already).
          ClipEdge(poly, scratch, 0, drawn.x, 1);
          if (poly.size() >= 3) ClipEdge(poly, scratch, 0, drawn.z, -1);
          if (poly.size() >= 3) ClipEdge(poly, scratch, 1, drawn.y, 1);
          if (poly.size() >= 3) ClipEdge(poly, scratch, 1, drawn.w, -1);
          if (poly.size() < 3) continue;
        }
        for (const Clip& c : clips) {
          ClipPolygon(poly, scratch, c.toLocal, c.rect);
          if (poly.empty()) break;
        }
        if (poly.size() >= 3) batch.Add(poly, fa);
      }
    }
  }
  // No texture change follows the last batch, so it is closed here.
  flush();
  mDrawCallCount = static_cast<int>(count);
  // Hides what a larger earlier build left over.
  HideDrawCalls(count);
  // Building took the drawn widgets' changes in: keep the flag as it stands now, so a change made after this
  // build differs from the signature even when the one before it was made in the previous frame.
  for (size_t i = 0; i < mWidgets.size(); ++i) mSignature[i].changed = mWidgets[i]->changed();
}

// The strings are the field names the visitor sees, so they are separate from the member names.
// Caches and draw calls are left out, as Build makes them anew.
void UIPanel::Reflect(FieldVisitor& v) {
  UIRect::Reflect(v);
  Visit(v, "alpha", mAlpha);
  Visit(v, "depth", mDepth);
  VisitEnumName(v, "clipping", clipping, kUIClippingNames);
  Visit(v, "baseClipRegion", baseClipRegion);
  Visit(v, "clipOffset", clipOffset);
}

}  // namespace engine
