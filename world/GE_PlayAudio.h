// Plays an asset-library sound on an object.
#pragma once

#include <string>

#include "world/GameEventBase.h"
#include "world/GameObjectLink.h"

class GE_PlayAudio : public GameEventBase {
public:
  static constexpr const char* kReflectName = "GE_PlayAudio";

  GameObjectLink sourceObject{GameObjectType::MainCamera, ""};
  std::string audioReferenceName;
  // Play the clip as the source's own clip instead of once.
  bool loop = false;
  float volume = 1;
  float maxDistance = 1000;
  float minDistance = 500;
  // 0 to 1.
  float dopplerScale = 0;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Routine Execute(SpawnObjectScriptBase* source, int32_t contextID) override;
};
