// The ears: sounds are placed relative to the enabled listener (normally on the main camera). The global
// volume multiplies every source that does not ignore it; pausing the listener holds every sound where it
// is until it is unpaused. Both are global, like the single listener the game has; installing an
// AudioSystem resets them (volume 1, not paused).
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class AudioListener : public Component {
  ENGINE_COMPONENT(AudioListener)

  static float volume();
  static void SetVolume(float v);  // clamped to 0..1
  static bool pause();
  static void SetPause(bool paused);

  // The listener sounds are heard from: the most recently enabled one. Null when there is none (sounds are
  // then heard from the world's origin).
  static AudioListener* current();

  void OnEnable() override;
  void OnDisable() override;
  ~AudioListener() override;

private:
  friend class AudioSystem;
  static void ResetGlobals();
};

}  // namespace engine
