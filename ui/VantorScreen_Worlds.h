// The worlds screen, as far as the platform's world buttons and the screen manager reach it so far: the
// click handlers a button row can carry, and opening the screen. The world browser itself comes with the
// screen.
#pragma once

#include <string>
#include <vector>

#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "ui/VantorScreen_Base.h"

class VantorScreen_Worlds : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_Worlds)
  VantorScreen_Worlds() = default;
  VantorScreen_Worlds(const VantorScreen_Worlds&) = default;

  void OnClick_Play(engine::SceneObject* clicked) { Clicked("OnClick_Play", clicked); }
  void OnClick_Leaderboard(engine::SceneObject* clicked) { Clicked("OnClick_Leaderboard", clicked); }

  // What was clicked, in order, until the screen acts on it.
  std::vector<std::string> clicks;

private:
  void Clicked(const char* handler, engine::SceneObject* clicked) {
    clicks.push_back(handler);
    engine::Log::Info(std::string("Worlds screen: ") + handler + (clicked ? " on " + clicked->name() : std::string()));
  }
};
