// A spawnable that is destroyed instead of going back into a pool: its recycle hook destroys its object, so
// the pool code finds nothing left to pool.
#pragma once

#include "world/SpawnObjectScriptBase.h"

class DestroyOnRecycle : public SpawnObjectScriptBase {
  ENGINE_COMPONENT(DestroyOnRecycle)
  DestroyOnRecycle() = default;
  DestroyOnRecycle(const DestroyOnRecycle&) = default;

  bool IsDynamic() override { return true; }
  void RecycledIntoPool() override;
};
