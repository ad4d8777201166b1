// The local save (the save document as text in the stored preferences) and the cloud save (its bytes in
// one saved game on the game-services account, for a client that keeps saved games).
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Texture.h"
#include "progression/GooglePlayPlatform.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_ObjectivesPanel.h"

using engine::Log;
using engine::Prefs;
using engine::Routine;

namespace {

// Gives 0 for a missing key and also for a value held as another type: get_if matches the stored
// alternative exactly, so an int32_t isn't widened.
int64_t LongIn(const SaveData& map, const char* key) {
  const SaveValue* v = map.Find(key);
  const int64_t* l = v ? std::get_if<int64_t>(v) : nullptr;
  return l ? *l : 0;
}

// The 32-bit counterpart of LongIn, equally strict: a number stored as int64_t reads as 0 here.
int32_t IntIn(const SaveData& map, const char* key) {
  const SaveValue* v = map.Find(key);
  const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : 0;
}

// The device's local date and time in the user's own form.
std::string LocalDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills the caller's own tm, where localtime would return a buffer shared by the
  // whole process.
  localtime_r(&now, &tm);
  char buf[64];
  // strftime returns 0 when the text doesn't fit and leaves the buffer unspecified. Building the
  // string from n then gives an empty text instead of reading stray bytes.
  size_t n = std::strftime(buf, sizeof buf, "%c", &tm);
  return std::string(buf, n);
}

}  // namespace

// Calls onComplete only after the preferences have been written. Every failure is logged and ends
// the routine without a callback, so a caller can't wait on onComplete alone.
Routine GooglePlayPlatform::DoSaveLocal(SaveDataPtr data, PlainCallback onComplete) {
  try {
    if (!data) {
      Log::Error("DoSaveLocal Exception: there is no save data to write");
      co_return;
    }
    const std::string text = SaveGame::ConvertKeysToText(*data);
    // Stopping here leaves the previous local save in place instead of replacing it with an empty
    // text.
    if (text.empty()) {
      Log::Error("local save buffer was empty!");
      co_return;
    }
    Prefs::SetString(kLocalSaveKey, text);
    // Written through at once: a save that waits in memory for the engine's next write is lost by a crash.
    if (!Prefs::Save()) {
      Log::Error("DoSaveLocal Exception: the preferences file " + Prefs::FilePath() + " couldn't be written");
      co_return;
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("DoSaveLocal Exception: ") + e.what());
    co_return;
  }
  // Called outside the try block, so an exception thrown by the callback isn't logged as a failed
  // save.
  if (onComplete) onComplete();
}

// Answers with the stored save, or with fresh data when there is none or it can't be parsed.
// Before initialization it ends without calling back.
Routine GooglePlayPlatform::DoLoadLocal(SaveListCallback onComplete) {
  if (engine::Application::isDevelopmentBuild()) Log::Info("DoLoadLocal");
  if (!initialized) {
    Log::Error("Can't load before the platform is initialized");
    co_return;
  }
  if (!Prefs::HasKey(kLocalSaveKey)) {
    Log::Info("No save file found locally, returning fresh save data");
    if (onComplete) onComplete(SaveGame::GetFreshSaveData());
    co_return;
  }
  const std::string text = Prefs::GetString(kLocalSaveKey);
  std::string error;
  std::optional<SaveGame::KeyList> list = SaveGame::ParseLoadedText(text, &error);
  if (!list) {
    // The player's progress is in there somewhere: keep the text where no save writes, and start from
    // the defaults rather than refuse to start.
    const std::string aside = SaveGame::KeepUnreadableSaveText(text);
    // The text is set aside before its key is deleted. With the key gone, the next load takes the
    // fresh-data path instead of failing on the same text again.
    Prefs::DeleteKey(kLocalSaveKey);
    // The result only changes the log message; loading continues with fresh data either way.
    const bool kept = Prefs::Save();
    Log::Error("The local save couldn't be read (" + error + "); kept it in the preferences as \"" + aside + "\"" +
               (kept ? "" : " (not yet written to disk)") + " and starting from fresh save data");
    list = SaveGame::FreshSaveList();
  }
  if (onComplete) onComplete(std::move(list));
}

// Opens the cloud save, reads its bytes and waits, one frame at a time, until a shared flag is
// set. The flag is set after the callbacks have run, so a caller that awaits this routine can use
// what they stored. DoSaveOnline depends on that.
Routine GooglePlayPlatform::DoLoadOnline(SaveListCallback onComplete, ReasonCallback onFailed) {
  if (engine::Application::isDevelopmentBuild()) Log::Info("DoLoadOnline");
  if (!initialized) {
    Log::Error("Can't load before the platform is initialized");
    if (onFailed) onFailed("Platform is not initialized");
    co_return;
  }
  if (!IsSignedInAndConnected()) {
    if (onFailed) onFailed("User not logged into Google Play Games.");
    co_return;
  }
  auto finished = std::make_shared<bool>(false);
  client();
  // This copy lives in the routine's frame and keeps the client alive during the wait, even if
  // mClient is reset meanwhile.
  std::shared_ptr<GameServicesClient> account = mClient;
  // The client holds this callback until it answers; a weak handle keeps the two from holding each other.
  std::weak_ptr<GameServicesClient> weakAccount = account;
  // Every path through this callback has to set finished in the end, or the routine would wait
  // forever. On a successful open that duty passes to the read callback.
  auto opened = [weakAccount, finished, onComplete, onFailed](std::string status, GameServicesClient::SavedGame game) {
    std::shared_ptr<GameServicesClient> account = weakAccount.lock();
    // With the client gone there is nothing to read from, so the wait ends and neither onComplete
    // nor onFailed is called.
    if (!account) {
      *finished = true;
      return;
    }
    if (status != GameServicesClient::kSuccess) {
      if (onFailed) onFailed("Failed to load game from online: " + status);
      *finished = true;
      return;
    }
    account->ReadSavedGame(game, [finished, onComplete, onFailed](std::string readStatus, std::string bytes) {
      if (readStatus == GameServicesClient::kSuccess) {
        if (onComplete) onComplete(SaveGame::ParseLoadedBytes(bytes));
      } else {
        Log::Warning("Error getting online game: " + readStatus);
        if (onFailed) onFailed("Failed to retrieve online save game: " + readStatus);
      }
      *finished = true;
    });
  };
  account->OpenSavedGame(kCloudSaveName, opened);
  while (!*finished) co_await engine::WaitForNextFrame{};
}

// Loads the cloud save, merges it with the local data and writes the result back. The cloud is
// read even when forceLocalVersion is set, although its content is then ignored. If that load
// fails, merged stays null and nothing is written, so a cloud save that couldn't be read isn't
// overwritten.
Routine GooglePlayPlatform::DoSaveOnline(SaveDataPtr data, bool forceLocalVersion, PlainCallback onComplete,
                                         ReasonCallback onFailed) {
  if (!data || !IsSignedInAndConnected()) {
    if (onFailed) onFailed("Failed to save game online.");
    co_return;
  }
  // Copied before the load suspends the routine, so a change to the shared data during the wait
  // doesn't affect the comparison with the cloud.
  const int64_t localRounds = LongIn(*data, "RoundsPlayed");
  const int32_t localLevel = IntIn(*data, PlayerStats::STATNAME_LEVEL);
  const int32_t localXp = IntIn(*data, PlayerStats::STATNAME_XP_TO_NEXT_LEVEL);

  // A shared slot, because the handler captures by value: it writes through its copy of the outer
  // pointer, and this routine sees the result after the load.
  auto merged = std::make_shared<SaveDataPtr>();
  engine::Ref<GooglePlayPlatform> self = this;
  SaveListCallback cloudHandler = [=](std::optional<SaveGame::KeyList> cloudList) {
    if (forceLocalVersion) {
      *merged = data;
      return;
    }
    SaveDataPtr cloud = SaveGame::KeyListToDictionary(cloudList);
    *merged = SaveGame::MergeSaveDataDictionary(data, cloud);
    // Without a cloud save, or with fewer merged entries than there are read-only keys, the
    // running game isn't reloaded. Whatever is in merged is still written to the cloud below.
    if (!cloud || !*merged || (*merged)->size() < SaveGame::ReadOnlySaveKeys().size()) return;
    const int64_t cloudRounds = LongIn(*cloud, "RoundsPlayed");
    const int32_t cloudLevel = IntIn(*cloud, PlayerStats::STATNAME_LEVEL);
    const int32_t cloudXp = IntIn(*cloud, PlayerStats::STATNAME_XP_TO_NEXT_LEVEL);
    // More rounds or a higher level is enough by itself; XP decides only between equal levels. A
    // cloud with 12 rounds at level 4 is ahead of a local save with 10 rounds at level 5.
    const bool cloudAhead =
        cloudRounds > localRounds || cloudLevel > localLevel || (cloudLevel == localLevel && cloudXp > localXp);
    // Started as a routine of its own because it may wait for the level-up sequence, which would
    // otherwise hold up the cloud write.
    if (cloudAhead && self) self->StartRoutine("ForceLoadFromMergedKeys", self->ForceLoadFromMergedKeys(*merged));
  };
  ReasonCallback loadFailed = [](std::string reason) { Log::Info("DoLoadOnline failed: " + reason); };
  Routine load = DoLoadOnline(std::move(cloudHandler), std::move(loadFailed));
  // The load has to finish before merged is tested below.
  co_await std::move(load);

  if (!*merged) {
    if (onFailed) onFailed("Merged keys null");
    co_return;
  }
  // The bytes and both callbacks are kept in members because this routine ends before the write
  // does. OnSavedGameOpenedForWrite reads save_data, and OnSavedGameWritten calls the matching
  // callback.
  save_data = SaveGame::ConvertKeysToBytes(**merged);
  onOnlineSaveComplete = onComplete;
  onOnlineSaveFailed = onFailed;
  client().OpenSavedGame(kCloudSaveName, [self](std::string status, GameServicesClient::SavedGame game) {
    if (self) self->OnSavedGameOpenedForWrite(status, game);
  });
}

// Second step of the cloud write: commits save_data to the opened saved game. An open that failed
// ends the save here through onOnlineSaveFailed.
void GooglePlayPlatform::OnSavedGameOpenedForWrite(const std::string& status,
                                                   const GameServicesClient::SavedGame& game) {
  if (status != GameServicesClient::kSuccess) {
    if (onOnlineSaveFailed) onOnlineSaveFailed("Error opening save game: " + status);
    Log::Warning("Error opening game: " + status);
    return;
  }
  // One cover picture per run of the program, taken at the first cloud write.
  if (!ScreenImage) {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    ScreenImage = std::make_shared<engine::Texture2D>(w, h);
    ScreenImage->ReadPixels({0, 0, w, h}, 0, 0);
  }
  // Stays without a value when encoding gives no bytes, so the save is committed without a picture
  // instead of being dropped.
  std::optional<std::vector<uint8_t>> cover;
  std::vector<uint8_t> png = ScreenImage->EncodeToPNG();
  if (!png.empty()) cover = std::move(png);
  else Log::Info("No image avail");
  engine::Ref<GooglePlayPlatform> self = this;
  client().CommitSavedGame(game, save_data, "Saved Game at " + LocalDateTime(), cover,
                           [self](std::string written, GameServicesClient::SavedGame) {
                             if (self) self->OnSavedGameWritten(written);
                           });
}

// Last step of the cloud write, and the only place that reports it as complete.
void GooglePlayPlatform::OnSavedGameWritten(const std::string& status) {
  if (status == GameServicesClient::kSuccess) {
    if (onOnlineSaveComplete) onOnlineSaveComplete();
    return;
  }
  if (onOnlineSaveFailed) onOnlineSaveFailed("Online save failed: " + status);
  Log::Warning("Error saving game: " + status);
}

// Puts merged progress into the running game. Order matters: the save is loaded first, then the
// game's statistics are refreshed, and the panel is updated last so that it shows the new values.
Routine GooglePlayPlatform::ForceLoadFromMergedKeys(SaveDataPtr keys) {
  VantorManager* screens = VantorManager::Instance();
  engine::Ref<VantorScreen_ObjectivesPanel> objectives = screens ? screens->screen_Objectives : nullptr;
  // The level-up sequence must not see the progress change under it.
  while (VantorScreen_ObjectivesPanel::doingEndGameLevelUp) co_await engine::WaitForNextFrame{};
  SaveGame::Load(keys);
  // Fetched after the wait, since the game state may have changed while the level-up sequence ran.
  GameState* game = GameState::Instance();
  if (game && game->mStatsLogic && game->mStats) game->mStatsLogic->Load(*game->mStats);
  if (objectives && objectives->isActiveAndEnabled()) objectives->ForceUpdatePanel();
}
