/*
 * Finds a picture by atlas path and sprite name and turns it into quads: one for a plain picture,
 * up to nine for a bordered one and one trimmed quad for a partial fill. The atlas is loaded on
 * first use from its path, which is also what gets saved. Setters store their value and call
 * MarkAsChanged, and OnFill builds the geometry from that stored state.
 */
#include "engine/widgets/UISprite.h"

#include <algorithm>

#include "engine/io/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIReflect.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UISprite)

namespace {
constexpr const char* kTypeNames[] = {"Simple", "Sliced", "Filled"};
constexpr const char* kFillNames[] = {"Horizontal", "Vertical"};
}  // namespace

const std::shared_ptr<UIAtlas>& UISprite::atlas() const {
  // Loading from a const getter is why the pointer is mutable. If a load yields nothing, the next
  // call tries again.
  if (!mAtlas && !mAtlasPath.empty()) mAtlas = UIAtlas::Load(mAtlasPath);
  return mAtlas;
}

void UISprite::SetAtlas(std::shared_ptr<UIAtlas> a) {
  mAtlas = std::move(a);
  // The path has to follow the atlas: after setting null, a path left behind would make atlas()
  // load the old one again.
  mAtlasPath = mAtlas ? mAtlas->path() : std::string();
  mWarned = false;
  MarkAsChanged();
}

void UISprite::SetSpriteName(std::string name) {
  if (name == mSpriteName) return;
  mSpriteName = std::move(name);
  mWarned = false;
  MarkAsChanged();
}

const UISpriteData* UISprite::sprite() const {
  const auto& a = atlas();
  if (!a || mSpriteName.empty()) return nullptr;
  const UISpriteData* d = a->GetSprite(mSpriteName);
  // Warns once per atlas and name, since each fill comes through here; changing either one re-arms
  // the warning.
  if (!d && !mWarned) {
    mWarned = true;
    Log::Warning("UISprite '" + gameObject().name() + "': atlas " + a->path() + " has no sprite '" + mSpriteName + "'");
  }
  return d;
}

void UISprite::SetType(UISpriteType t) {
  if (t == mType) return;
  mType = t;
  MarkAsChanged();
}

void UISprite::SetFillDirection(UIFillDirection d) {
  if (d == mFillDirection) return;
  mFillDirection = d;
  MarkAsChanged();
}

void UISprite::SetFillAmount(float f) {
  // Clamped before the comparison, so setting 1.5 on a full sprite counts as no change.
  f = Mathf::Clamp01(f);
  if (f == mFillAmount) return;
  mFillAmount = f;
  MarkAsChanged();
}

void UISprite::SetInvert(bool i) {
  if (i == mInvert) return;
  mInvert = i;
  MarkAsChanged();
}

void UISprite::MakePixelPerfect() {
  if (const UISpriteData* d = sprite()) SetDimensions(d->width, d->height);
}

std::shared_ptr<Texture> UISprite::mainTexture() const {
  const auto& a = atlas();
  return a ? a->texture() : nullptr;
}

void UISprite::OnFill(UIGeometry& geo) {
  const UISpriteData* d = sprite();
  if (!d) return;
  const std::shared_ptr<UIAtlas>& a = atlas();
  const std::shared_ptr<Texture> tex = a->texture();
  const Vector4 r = localRect();
  const Vector4 uv = a->OuterUV(*d);
  const Color c = color();

  // A sliced sprite without a border falls through to the single quad at the end.
  if (mType == UISpriteType::Sliced && d->hasBorder()) {
    float tw = static_cast<float>(a->texture()->width()), th = static_cast<float>(a->texture()->height());
    float bl = static_cast<float>(d->borderLeft), br = static_cast<float>(d->borderRight);
    float bb = static_cast<float>(d->borderBottom), bt = static_cast<float>(d->borderTop);
    // Borders wider than the rectangle shrink together so that they still meet.
    float w = r.z - r.x, h = r.w - r.y;
    // Borders of 20 and 20 on a width of 30 give a scale of 0.75, so each is drawn 15 wide. The
    // texture coordinates below stay unscaled, so the border is squeezed and not cropped.
    float sx = bl + br > w && bl + br > 0 ? w / (bl + br) : 1.0f, sy = bb + bt > h && bb + bt > 0 ? h / (bb + bt) : 1.0f;
    float xs[4] = {r.x, r.x + bl * sx, r.z - br * sx, r.z};
    float ys[4] = {r.y, r.y + bb * sy, r.w - bt * sy, r.w};
    // Border sizes are in atlas pixels, so dividing by the texture size gives texture coordinates:
    // 16 pixels of 512 are 0.03125.
    float us[4] = {uv.x, uv.x + bl / tw, uv.z - br / tw, uv.z};
    float vs[4] = {uv.y, uv.y + bb / th, uv.w - bt / th, uv.w};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        // Skips cells without area, such as a missing border or a middle closed up by shrunken
        // borders.
        if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) continue;
        geo.AddQuad(tex, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
      }
    return;
  }
  if (mType == UISpriteType::Filled) {
    if (mFillAmount <= 0.0001f) return;
    Vector4 p = r, t = uv;
    if (mFillDirection == UIFillDirection::Horizontal) {
      // Rectangle and texture are cut by the same share, so the picture is cropped and not
      // squashed: 0.25 of a width of 200 draws 50 units with a quarter of the picture.
      float cut = (r.z - r.x) * mFillAmount, ucut = (uv.z - uv.x) * mFillAmount;
      // Inverted, the far edges stay fixed and the near ones move in, so the right end of the
      // picture remains.
      if (mInvert) p.x = r.z - cut, t.x = uv.z - ucut;
      else p.z = r.x + cut, t.z = uv.x + ucut;
    } else {
      float cut = (r.w - r.y) * mFillAmount, vcut = (uv.w - uv.y) * mFillAmount;
      if (mInvert) p.y = r.w - cut, t.y = uv.w - vcut;
      else p.w = r.y + cut, t.w = uv.y + vcut;
    }
    geo.AddQuad(tex, {p.x, p.y}, {p.z, p.w}, {t.x, t.y}, {t.z, t.w}, c);
    return;
  }
  geo.AddQuad(tex, {r.x, r.y}, {r.z, r.w}, {uv.x, uv.y}, {uv.z, uv.w}, c);
}

void UISprite::Reflect(FieldVisitor& v) {
  UIWidget::Reflect(v);
  // Visited as copies, so a newly read path can be compared with the old one and the fill clamped
  // before it is stored.
  std::string atlasPath = mAtlasPath, name = mSpriteName;
  float fill = mFillAmount;
  bool inv = mInvert;
  Visit(v, "atlas", atlasPath);
  Visit(v, "spriteName", name);
  VisitEnumName(v, "spriteType", mType, kTypeNames);
  VisitEnumName(v, "fillDirection", mFillDirection, kFillNames);
  Visit(v, "fillAmount", fill);
  Visit(v, "invert", inv);
  if (v.IsReading()) {
    if (atlasPath != mAtlasPath) {
      mAtlasPath = atlasPath;
      // Dropped only when the path differs; the next atlas() call loads the new one.
      mAtlas.reset();
    }
    mSpriteName = name;
    mFillAmount = Mathf::Clamp01(fill);
    mInvert = inv;
    mWarned = false;
    MarkAsChanged();
  }
}

}  // namespace engine
