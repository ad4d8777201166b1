// One object of a spawn pattern: a cell index (row * 64 + column) and a class index.
#pragma once

#include <cstdint>

#include "engine/reflect/Reflect.h"
#include "world/WorldFileFields.h"

class WorldObj {
public:
  static constexpr const char* kReflectName = "WorldObj";

  int32_t gridIdx = 0;
  int32_t classIdx = 0;
  // Runtime: merged into a pattern template during load completion, and removed after it.
  bool disabled = false;

  WorldObj() = default;
  WorldObj(int32_t gridIdx_, int32_t classIdx_) : gridIdx(gridIdx_), classIdx(classIdx_) {}

  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "gridIdx", gridIdx, worldfile::Attr("loc"));
    engine::Visit(v, "classIdx", classIdx, worldfile::Attr("class"));
  }
};
