#include "core/SunPivot.h"

#include "engine/scene/ComponentRegistry.h"

// So that the game's scene can carry the sun's template.
ENGINE_REGISTER_COMPONENT(SunPivot)
