// Where to return after a portal world: the world and the region.
#pragma once

#include <cstdint>

#include "world/WorldInfo.h"

class SavedWorldState {
public:
  WorldInfo worldInfo;
  int32_t region = 0;
};
