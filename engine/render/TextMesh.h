// 3D text: builds a mesh of glyph quads in the object's space, drawn by the object's MeshRenderer (added
// on Awake when missing) with the font's material unless the renderer has one. Text colour is the vertex
// colour, multiplied by the material's "_Color". A line is characterSize x fontSize / 10 units tall (a
// fontSize of 0 reads as 10, so by default a line is one unit).
#pragma once

#include <memory>
#include <string>

#include "engine/render/Font.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class TextAlignment { Left, Center, Right };

class TextMesh final : public Component {
  ENGINE_COMPONENT(TextMesh)
  TextMesh() = default;
  TextMesh(const TextMesh& o);

  const std::string& text() const { return mText; }
  void SetText(std::string t);
  Color color() const { return mColor; }
  void SetColor(Color c);
  const std::shared_ptr<Font>& font() const { return mFont; }
  void SetFont(std::shared_ptr<Font> f);
  int fontSize() const { return mFontSize; }
  void SetFontSize(int s);
  float characterSize() const { return mCharacterSize; }
  void SetCharacterSize(float s);
  float lineSpacing() const { return mLineSpacing; }
  void SetLineSpacing(float s);
  TextAnchor anchor() const { return mAnchor; }
  void SetAnchor(TextAnchor a);
  TextAlignment alignment() const { return mAlignment; }
  void SetAlignment(TextAlignment a);

  // The built mesh (rebuilt on demand after a change). Never null.
  const std::shared_ptr<Mesh>& mesh() const;

  void Awake() override;
  void Reflect(FieldVisitor& v) override;

private:
  void Rebuild() const;
  std::string mText = "Hello World";
  Color mColor = Color::white();
  std::shared_ptr<Font> mFont;
  int mFontSize = 0;
  float mCharacterSize = 1;
  float mLineSpacing = 1;
  TextAnchor mAnchor = TextAnchor::UpperLeft;
  TextAlignment mAlignment = TextAlignment::Left;
  mutable std::shared_ptr<Mesh> mMesh;
  mutable bool mDirty = true;
};

}  // namespace engine
