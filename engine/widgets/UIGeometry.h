// The geometry a widget hands to its panel: quads in the widget's local space, grouped by texture. The panel
// moves them to world space, clips them and batches them into draw calls.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Texture;

struct UIGeometry {
  struct Piece {
    std::shared_ptr<Texture> texture;
    // Four vertices per quad: bottom left, top left, top right, bottom right.
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
  };
  std::vector<Piece> pieces;

  void Clear() { pieces.clear(); }
  bool empty() const {
    for (const Piece& p : pieces)
      if (!p.positions.empty()) return false;
    return true;
  }
  // The piece that quads with this texture go to: the last one if it has the texture, else a new one.
  Piece& For(const std::shared_ptr<Texture>& texture) {
    if (pieces.empty() || pieces.back().texture != texture) pieces.push_back(Piece{texture, {}, {}, {}});
    return pieces.back();
  }
  void AddQuad(const std::shared_ptr<Texture>& texture, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color c) {
    Piece& p = For(texture);
    p.positions.insert(p.positions.end(), {{p0.x, p0.y, 0}, {p0.x, p1.y, 0}, {p1.x, p1.y, 0}, {p1.x, p0.y, 0}});
    p.uvs.insert(p.uvs.end(), {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}});
    p.colors.insert(p.colors.end(), {c, c, c, c});
  }
};

}  // namespace engine
