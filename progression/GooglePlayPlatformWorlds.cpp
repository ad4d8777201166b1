// The world list, world previews, the worlds screen's buttons and the player's name. Only the built-in
// worlds exist on this platform; user worlds, the editor's list and world sharing are refused.
#include <string>

#include "core/GameState.h"
#include "core/StringManager.h"
#include "engine/io/Log.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "progression/GooglePlayPlatform.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_Worlds.h"
#include "world/WorldInfo.h"

using engine::Log;
using engine::Routine;

namespace {

constexpr const char* kNoCustomWorlds = "Android Platform does not support Custom Worlds!";

// A missing text gives a default ListRowValue, which the row's reader can tell apart from a
// string.
ListRowValue Label(const char* key) {
  std::optional<std::string> text = StringManager::GetString(key, true);
  return text ? ListRowValue(*text) : ListRowValue();
}

// A click handler of the worlds screen that is showing the buttons.
ListRowClick WorldsScreenHandler(void (VantorScreen_Worlds::*handler)(engine::SceneObject*), const char* name) {
  VantorManager* screens = VantorManager::Instance();
  // The screen is looked up when the buttons are built, but the handle is resolved again at each
  // click. A button that outlives its screen then logs a warning instead of calling into a
  // destroyed object.
  engine::Ref<VantorScreen_Worlds> worlds = screens ? screens->screen_Worlds : nullptr;
  return [worlds, handler, name](engine::SceneObject* clicked) {
    if (VantorScreen_Worlds* screen = worlds.Get()) {
      (screen->*handler)(clicked);
    } else {
      Log::Warning(std::string("World button ") + name + " clicked, but there is no worlds screen to act on it");
    }
  };
}

}  // namespace

// Calls back during this call, in the order of mAllGameTypes, once for each world marked for the
// main menu. No callback marks the end of the list, and a refused mode or a missing game state
// gives none at all.
void GooglePlayPlatform::DownloadUGCWorldInfos(WorldBrowseMode mode, WorldInfoCallback onWorldInfoFetched) {
  if (mode != WorldBrowseMode::BuiltIn) {
    Log::Error(kNoCustomWorlds);
    return;
  }
  GameState* game = GameState::Instance();
  if (!game) {
    Log::Warning("DownloadUGCWorldInfos: no game controller, so no built-in worlds to list");
    return;
  }
  for (const std::shared_ptr<LocalWorldData>& world : game->mAllGameTypes)
    if (world && world->showInMainMenu && onWorldInfoFetched) onWorldInfoFetched(world);
}

// Loads the preview into the shared catalogue entry, so everyone holding the same WorldInfo sees
// it. A null info ends the routine without a callback.
Routine GooglePlayPlatform::PrecacheWorldInfoDetails(WorldInfoPtr info, WorldInfoCallback onComplete) {
  if (!info) {
    Log::Error("PrecacheWorldInfoDetails passed null WorldInfo!");
    co_return;
  }
  info->precacheMetadataState = WorldInfo::PrecacheState::Loading;
  // A preview already present is reused. For a built-in world with the file name "Basic" the path
  // is "Worlds/Basic_preview"; a world that fails these tests gets no preview here but still ends
  // as Precached.
  if (!info->previewTexture && info->IsBuiltInWorld() && info->localFile.name)
    info->previewTexture = engine::RenderAssets::LoadTexture("Worlds/" + *info->localFile.name + "_preview");
  // Gives up one frame, so Loading can be seen by others before the state changes and onComplete
  // runs.
  co_await engine::WaitForNextFrame{};
  info->precacheMetadataState = WorldInfo::PrecacheState::Precached;
  if (onComplete) onComplete(info);
}

// Drops only this entry's reference; the texture lives on while another shared_ptr holds it. The
// next PrecacheWorldInfoDetails finds no preview and loads it again.
void GooglePlayPlatform::UnloadWorldInfoDetails(WorldInfoPtr info) {
  if (info) info->previewTexture = nullptr;
}

std::shared_ptr<engine::Texture> GooglePlayPlatform::GetPreviewImageForWorld(WorldInfoPtr info) {
  return info ? info->previewTexture : nullptr;
}

// Builds the rows in display order. Any mode but BuiltIn, Default included, is refused with an
// empty list.
std::vector<ListRow> GooglePlayPlatform::GetButtonDataForWorldInfo(WorldInfoPtr selectedWorld,
                                                                   WorldBrowseMode screenMode) {
  std::vector<ListRow> rows;
  rows.reserve(6);
  if (screenMode != WorldBrowseMode::BuiltIn) {
    Log::Error(kNoCustomWorlds);
    return rows;
  }
  // Play is offered even when selectedWorld is null, so its handler can't assume that a world is
  // selected.
  rows.push_back({{"Size", int32_t{45}},
                  {"label", Label("menuPlay_play")},
                  {"OnClick", WorldsScreenHandler(&VantorScreen_Worlds::OnClick_Play, "Play")}});
  // The null test comes first because the selection may be empty; the row appears only for worlds
  // flagged as having leaderboards.
  if (selectedWorld && selectedWorld->hasLeaderboards)
    rows.push_back({{"label", Label("menuPlay_leaderboard")},
                    {"OnClick", WorldsScreenHandler(&VantorScreen_Worlds::OnClick_Leaderboard, "Leaderboard")}});
  return rows;
}

std::string GooglePlayPlatform::GetUsername() { return client().LocalUserName(); }

// The key is the bare file name. A null info or a world without a file name gives an empty string,
// which callers need to expect.
std::string GooglePlayPlatform::GetWorldPlayedSaveKey(WorldInfoPtr info) {
  return info && info->localFile.name ? *info->localFile.name : std::string();
}
