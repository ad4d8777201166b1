// The game's scenes, loaded the way the program starts: the controller's scene (data/scenes/Main.json:
// the persistent root with the game controller, the main camera, the game shell and the sun's template), the
// asset library (data/scenes/AssetLibrary.json, handed to the controller), the menus (data/ui/Menus.json:
// the UI root, the screen manager and its dialogs) and the screens that have files of their own
// (data/ui/<Screen>.json), each mounted under the menus' "RootAnchor" and handed to the screen manager. The
// first frame then starts the load sequence.
//
//   engine::World world;
//   if (!GameScenes::LoadGame(world)) return 1;   // logged
//   world.Step();
#pragma once

namespace engine {
class World;
}

class GameScenes {
public:
  // False (logged) when the controller's scene, the menus or the launch screen cannot be read.
  static bool LoadGame(engine::World& world);
};
