#include "core/GameScenes.h"

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"
#include "ui/VantorScreen_GameOver.h"
#include "ui/VantorScreen_Levelup.h"
#include "ui/VantorScreen_Launch.h"
#include "world/GameEventAssetLibrary.h"

using engine::Log;
using engine::SceneObject;

namespace {

// The loaded root object named `name`, moved under the menus' anchor (keeping its local layout); null when
// there is none.
SceneObject* Adopt(engine::World& world, const char* name, SceneObject* anchor) {
  SceneObject* o = nullptr;
  for (SceneObject* r : world.roots())
    if (r->name() == name) o = r;
  if (!o) return nullptr;
  const engine::Vector3 local = o->transform().localPosition();
  o->transform().SetParent(&anchor->transform(), false);
  o->transform().SetLocalPosition(local);
  o->SetLayer(anchor->layer());
  return o;
}

// The screen file's root object named `name` with its screen, moved under the anchor.
template <class Screen>
Screen* Mount(engine::World& world, const char* file, const char* name, SceneObject* anchor) {
  if (world.LoadSceneFile(file) < 0) return nullptr;
  SceneObject* o = Adopt(world, name, anchor);
  Screen* screen = o ? o->GetComponent<Screen>() : nullptr;
  if (!screen) {
    Log::Error(std::string("Screen file ") + file + " has no root object \"" + name + "\" with its screen");
    return nullptr;
  }
  return screen;
}

}  // namespace

bool GameScenes::LoadGame(engine::World& world) {
  if (world.LoadScene("Main") < 0) return false;
  // The asset library has a scene of its own; the controller is handed it here.
  if (world.LoadScene("AssetLibrary") < 0) return false;
  auto* library = world.FindObjectOfType<GameEventAssetLibrary>();
  GameState* game = GameState::Instance();
  if (!library || !game) {
    Log::Error("The asset library (scenes/AssetLibrary) has no GameEventAssetLibrary, or Main has no GameState");
    return false;
  }
  game->mAssetLibrary = library;
  if (world.LoadSceneFile("ui/Menus") < 0) return false;
  SceneObject* camera = world.Find("VantorCamera");
  VantorManager* screens = camera ? camera->GetComponent<VantorManager>() : nullptr;
  engine::Transform* anchor = camera ? camera->transform().Find("RootAnchor") : nullptr;
  if (!screens || !anchor) {
    Log::Error("The menus (ui/Menus) have no \"VantorCamera\" with a screen manager and a \"RootAnchor\"");
    return false;
  }
  // The game starts on the launch screen and has no way on without it.
  auto* launch = Mount<VantorScreen_Launch>(world, "ui/Launch", "Screen_Launch", &anchor->gameObject());
  if (!launch) {
    Log::Error("The launch screen (ui/Launch) could not be loaded; the game cannot start without it");
    return false;
  }
  screens->screen_Launch = launch;
  // A run can go on without its HUD, so a missing one is said and the game starts all the same.
  if (auto* hud = Mount<VantorScreen_GameHud>(world, "ui/GameHud", "Screen_GameHud", &anchor->gameObject()))
    screens->gameHUD = hud;
  else
    Log::Error("The in-run HUD (ui/GameHud) could not be loaded; runs are flown without it");
  // Without the end-of-run screen a run still ends; the game goes on to the next run from the launch screen.
  if (auto* over = Mount<VantorScreen_GameOver>(world, "ui/GameOver", "Screen_GameOver", &anchor->gameObject())) {
    screens->screen_GameOver = over;
    screens->screen_Objectives = over->objectivesPanel;
    // The objectives stand beside the end-of-run screen (and the pause), not inside it.
    if (!Adopt(world, "RightPanel", &anchor->gameObject()))
      Log::Error("The end-of-run screen (ui/GameOver) has no objectives panel \"RightPanel\"");
    if (SceneObject* levelup = Adopt(world, "Screen_Levelup", &anchor->gameObject()))
      screens->screen_Levelup = levelup->GetComponent<VantorScreen_Levelup>();
    else
      Log::Error("The end-of-run screen (ui/GameOver) has no level-up screen \"Screen_Levelup\"");
  } else {
    Log::Error("The end-of-run screen (ui/GameOver) could not be loaded; runs end without it");
  }
  return true;
}
