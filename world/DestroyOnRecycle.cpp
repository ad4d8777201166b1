/*
 * Runs the base recycle hook first, then destroys the object, so nothing may use this component
 * afterwards.
 */
#include "world/DestroyOnRecycle.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

ENGINE_REGISTER_COMPONENT(DestroyOnRecycle)

void DestroyOnRecycle::RecycledIntoPool() {
  SpawnObjectScriptBase::RecycledIntoPool();
  engine::DestroyImmediate(&gameObject());
}
