// The player's volumes, 0..1. Zero until the load sequence reads them from the save (default 100 per cent).
#pragma once

#include <cstdint>

class GameOptions {
public:
  float mMusicVolume = 0;
  float mSfXVolume = 0;
};

enum class CameraMode : int32_t { Default = 0, FirstPerson = 1 };
enum class IOSTouchMode : int32_t { TouchArea = 0, ForceTouch = 1 };
