// A float rectangle (x, y from the bottom left, width, height): camera viewports and pixel rectangles.
#pragma once

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  friend constexpr bool operator==(Rect a, Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

}  // namespace engine
