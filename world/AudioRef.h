// An asset-library entry: the sound or music clip a world file's audio id names. Set in the scene.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/Reflect.h"

class AudioRef {
public:
  static constexpr const char* kReflectName = "AudioRef";

  std::string id;
  std::shared_ptr<engine::AudioClip> audioClip;

  void Reflect(engine::FieldVisitor& v) {
    engine::Visit(v, "id", id);
    engine::Visit(v, "audioClip", audioClip);
  }
};
