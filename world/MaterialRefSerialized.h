// An asset-library entry: the material a world file's material id names, and the id of its main texture.
// Set in the scene.
#pragma once

#include <memory>
#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/render/Renderer.h"

class MaterialRefSerialized {
public:
  static constexpr const char* kReflectName = "MaterialRefSerialized";

  std::string id;
  std::shared_ptr<engine::Material> material;
  std::string mainTextureID;

  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "id", id);
    engine::ReflectMaterial(v, "material", material);
    engine::Visit(v, "mainTextureID", mainTextureID);
  }
};
