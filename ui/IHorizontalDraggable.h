// Something that horizontal paging drags: the world browser's carousel, the player screen's ship list. The
// offset is the pointer's displacement since the press, in pixels (zero when the drag ends).
#pragma once

#include "engine/math/Math.h"

class IHorizontalDraggable {
public:
  virtual ~IHorizontalDraggable() = default;
  virtual void UpdateOffset(engine::Vector3 offset) = 0;
};
