// An asset-library entry: the object template a world file's primitive id names. Set in the scene.
#pragma once

#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/scene/SceneObject.h"

class SpawnableRef {
public:
  static constexpr const char* kReflectName = "SpawnableRef";

  std::string id;
  engine::Ref<engine::SceneObject> templateObject;

  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "id", id);
    engine::Visit(v, "templateObject", templateObject);
  }
};
