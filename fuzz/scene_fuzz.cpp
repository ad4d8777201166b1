// Fuzz target for scene and screen files: whatever the text, loading it builds a scene, wakes it and
// unloads it without crashing. Scene files have no writer, so the round trip is each component's fields:
// written out, read into a fresh component of the type, written again, they must settle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "core/GameSeams.h"
#include "core/GameState.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/SaveGame.h"
#include "ui/VantorManager.h"

namespace {

nlohmann::json Fields(engine::Component& c) {
  engine::JsonFieldWriter w;
  // References are scene-specific; only their presence is compared.
  w.refText = [](const engine::RefBase&) { return nlohmann::json(); };
  c.Reflect(w);
  return w.result();
}

// Reads the fields into a fresh component of the same type and writes them again.
nlohmann::json Through(const std::string& type, const nlohmann::json& fields) {
  std::unique_ptr<engine::Component> fresh(engine::ComponentRegistry::Create(type));
  if (!fresh) fuzz::Fail("scene", "a registered component cannot be made again", type);
  engine::JsonFieldReader r(fields, "fuzz");
  fresh->Reflect(r);
  return Fields(*fresh);
}

void CheckComponents(engine::SceneObject& o) {
  for (const auto& c : o.components()) {
    if (!engine::ComponentRegistry::Has(c->TypeName())) continue;  // Transform and other built-ins
    const nlohmann::json first = Fields(*c);
    const nlohmann::json second = Through(c->TypeName(), first);
    // Infinities have no JSON form and come back as defaults: the second trip must change nothing.
    const nlohmann::json third = Through(c->TypeName(), second);
    if (second != third) fuzz::Fail("scene", "a component's fields change on a second trip", second.dump() + "\n" + third.dump());
  }
  for (engine::Transform* child : o.transform().children()) CheckComponents(child->gameObject());
}

void ResetGame() {
  GameState::ResetProcessState();
  VantorManager::ResetProcessState();
  SaveGame::ResetProcessState();
  seam::ResetProcessState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    engine::World world;
    const int id = world.LoadSceneFromText(input, "fuzz");
    if (id >= 0) {
      for (engine::SceneObject* root : world.roots())
        if (root) CheckComponents(*root);
      world.UnloadScene(id);
    }
  }
  ResetGame();
  return 0;
}
