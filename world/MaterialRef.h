// A material named by its asset-library id. Files store the id (as an element); the material it resolves
// to is filled in when the world finishes loading.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/reflect/Reflect.h"

namespace engine {
class Material;
}

class MaterialRef {
public:
  static constexpr const char* kReflectName = "MaterialRef";

  std::string id;
  // Runtime: what id resolves to; none until load completion.
  std::shared_ptr<engine::Material> material;

  MaterialRef() = default;
  MaterialRef(std::string id_, std::shared_ptr<engine::Material> material_)
      : id(std::move(id_)), material(std::move(material_)) {}

  void Reflect(engine::FieldVisitor& v);
};
