// A group that runs one child chosen at random per pass, from the day's generator. Stored exactly like a
// group.
#pragma once

#include "world/GameEventGroup.h"

class GE_ExecuteRandomEvent : public GameEventGroup {
public:
  static constexpr const char* kReflectName = "GE_ExecuteRandomEvent";

  // One child per pass, drawn with replacement from the day's generator; then one frame. A random group
  // without children still draws and waits one frame per pass.
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
