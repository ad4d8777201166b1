// An asset-library entry: the material to draw instead of `original` when a world's ground is water
// (its reflections are clipped at the water line). Set in the scene.
#pragma once

#include <memory>

#include "engine/reflect/Reflect.h"
#include "engine/render/Renderer.h"

class MaterialReplacement {
public:
  static constexpr const char* kReflectName = "MaterialReplacement";

  std::shared_ptr<engine::Material> original;
  std::shared_ptr<engine::Material> replacement;

  void Reflect(engine::FieldVisitor& v) {
    engine::ReflectMaterial(v, "original", original);
    engine::ReflectMaterial(v, "replacement", replacement);
  }
};
