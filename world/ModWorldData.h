// A catalogue entry of a world named by the server day (its portal world and featured worlds).
#pragma once

#include "world/WorldInfo.h"

class ModWorldData : public WorldInfo {};
