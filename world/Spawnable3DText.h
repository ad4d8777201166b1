// A spawnable text sign: a title and a subtitle from the world's data, faded in over a second when the
// sign is placed during a run.
#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/scene/Routine.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/SpawnableTextInfo.h"

namespace engine {
class TextMesh;
class MeshRenderer;
}  // namespace engine

class Spawnable3DText : public SpawnObjectScriptBase {
  ENGINE_COMPONENT(Spawnable3DText)
  Spawnable3DText() = default;
  Spawnable3DText(const Spawnable3DText&) = default;

  // Copies share the texts (nothing changes them in place; SetPrimitiveData replaces them).
  std::shared_ptr<SpawnableTextInfo> textInfo;
  // Set on the object template.
  engine::Ref<engine::TextMesh> headerMesh;
  engine::Ref<engine::MeshRenderer> headerRenderer;
  engine::Ref<engine::TextMesh> subtextMesh;
  engine::Ref<engine::MeshRenderer> subtextRenderer;

  std::shared_ptr<SpawnObjectSerializedInfo> GetPrimitiveData() override;
  bool IsDynamic() override { return true; }
  void OnSpawnedInWorld() override;
  void SetPrimitiveData(const SpawnObjectSerializedInfo* info) override;
  void DataChanged() override;
  bool DrawGUI() override { return false; }

  void Reflect(engine::FieldVisitor& v) override;

private:
  engine::Routine FadeColor(engine::Color start, engine::Color target, float duration);
};
