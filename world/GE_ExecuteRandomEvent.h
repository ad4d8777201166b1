// A group that runs one child chosen at random per pass, from the day's generator. Stored exactly like a
// group.
#pragma once

#include "world/GameEventGroup.h"

class GE_ExecuteRandomEvent : public GameEventGroup {
public:
  static constexpr const char* kReflectName = "GE_ExecuteRandomEvent";
};
