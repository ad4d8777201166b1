// The platform-services implementation of this game: sign-in, achievements driven by pushed statistics,
// leaderboards, the server day from the clock in UTC, the local save in the stored preferences, the world
// list and the worlds screen's buttons. It talks to the game-services client (GameServicesClient); in
// this build that is our local account (LocalGameServicesClient), which signs in at once as the local
// player, has no cloud storage and no friends.
//
// A component on the persistent object "Platform". The game core adds it and sends the object "Init";
// from then on the rest of the game reaches it through Platform. Its routines run on this component.
//
// Files: GooglePlayPlatform.cpp (start-up, sign-in, focus, fixed answers), GooglePlayPlatformSaves.cpp
// (local and cloud saves), GooglePlayPlatformAchievements.cpp, GooglePlayPlatformLeaderboards.cpp (and
// the server day), GooglePlayPlatformWorlds.cpp (world list, buttons, player name).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "progression/GameServicesClient.h"
#include "progression/IPlatform.h"

namespace engine {
class Texture2D;
}

class GooglePlayPlatform : public engine::Component, public IPlatform {
  ENGINE_COMPONENT(GooglePlayPlatform)

  struct GooglePlayAchievement {
    GooglePlayAchievement(std::string name, int32_t maxValue, std::string id)
        : id(std::move(id)), name(std::move(name)), maxValue(maxValue) {}
    std::string id;        // the achievement on the game-services account
    std::string name;      // groups it under its statistic
    int32_t maxValue = 0;  // the statistic's value at which it is complete
  };

  // The local save's key in the stored preferences, and the cloud saved game's name.
  static constexpr const char* kLocalSaveKey = "XmlSerializedGameData";
  static constexpr const char* kCloudSaveName = "VelkoraProgress";
  // A sign-in whose answer has not come after this many seconds of real time counts as failed, so that
  // start-up goes on.
  static constexpr float kSignInTimeoutSeconds = 20.0f;
  static constexpr int32_t kDailyBoardCount = 7;

  GooglePlayPlatform();
  GooglePlayPlatform(const GooglePlayPlatform& other);

  // The client to talk to; our local account when none is set before Init.
  void SetClient(std::shared_ptr<GameServicesClient> client) { mClient = std::move(client); }
  GameServicesClient& client();
  // The UTC clock the server day is read from (tests set their own).
  using UtcClock = std::function<std::chrono::system_clock::time_point()>;
  void SetClock(UtcClock clock) { mClock = std::move(clock); }

  // The server-day record for a moment (UTC).
  static std::shared_ptr<CurrentServerInfo> MakeServerInfo(std::chrono::system_clock::time_point now);
  // The board of a world's file name on the game-services account, or "" for a world without one.
  static std::string BoardIdFor(const std::string& worldFileName);
  // The achievement table, 25 rows in table order.
  static std::vector<GooglePlayAchievement> AchievementTable();
  // Opens the client's own leaderboard display on the world's board when signed in and the game holds a
  // server day. False when it did not open, and then the UI input is switched back on, since the game
  // core switched it off for the display.
  static bool ShowLeaderboardUI(const WorldInfoPtr& info);
  // Yes once an attempt succeeded, no once one failed or the player signed out; none before.
  static std::optional<bool> LoggedOn() { return signedIn; }

  // --- Component ---------------------------------------------------------------------------------------
  void Update() override;
  void OnApplicationFocus(bool focus) override;

  // --- IPlatform ---------------------------------------------------------------------------------------
  engine::Component& RoutineOwner() override { return *this; }
  void Init() override;
  bool IsInitialized() override { return initialized; }
  std::optional<bool> IsSignedIn() override { return signedIn; }
  bool IsSignedInAndConnected() override;
  engine::Routine SignIn() override;
  void SignOut() override;
  void Shutdown() override {}
  bool SupportsWorkshop() override { return false; }
  bool TestedLocalImport() override { return true; }
  bool SupportsLatestNews() override { return false; }
  bool SupportsRichPresence() override { return false; }
  engine::Routine SetPresence(std::string presence) override;
  int32_t GetDailyLeaderboardHistoryCount() override { return kDailyBoardCount; }
  void SetLeaderboardDailyIndex(int32_t) override {}
  void DownloadScores(WorldInfoPtr info, LeaderboardType type, int32_t startIndex, int32_t endIndex,
                      LeaderboardFilter filter, RowsCallback OnComplete, ReasonCallback OnFail) override;
  void CancelScoreAndAvatarDownload() override {}
  bool VisitUGCItemHomepage(WorldInfoPtr) override { return false; }
  engine::Routine GetRank(WorldInfoPtr info, LeaderboardType type,
                          std::function<void(int32_t, int64_t)> OnComplete) override;
  engine::Routine SubmitScore(WorldInfoPtr forWorld, int64_t theScore, PlainCallback OnCompleteSubmit,
                              std::function<void(int32_t)> OnCalculatedRank, ReasonCallback OnFail) override;
  std::string GetDailySuffix() override { return "_daily" + std::to_string(currentDailyLeaderboardIndex); }
  std::string GetAllTimeSuffix() override { return "_alltime"; }
  bool HasFriendsList() override { return true; }
  engine::Routine GetServerInfo(OnServerInfoFetched infoFetched, OnServerInfoFailedDelegate failed) override;
  bool GetStat(const std::string&, int32_t& stat) override {
    stat = 0;
    return false;
  }
  bool SetStat(const std::string& statName, int32_t stat, bool unlockAchievements) override;
  void StatsPostLoad(PlayerCurrentStats& stats) override;
  bool StoreStats() override { return false; }
  void OnProfileClicked(engine::SceneObject*) override {}
  engine::Routine DoSaveLocal(SaveDataPtr data, PlainCallback onComplete) override;
  engine::Routine DoSaveOnline(SaveDataPtr data, bool forceLocalVersion, PlainCallback onComplete,
                               ReasonCallback onFailed) override;
  engine::Routine DoLoadLocal(SaveListCallback onComplete) override;
  engine::Routine DoLoadOnline(SaveListCallback onComplete, ReasonCallback onFailed) override;
  bool CloudFileExists(const std::string&) override { return false; }
  bool DownloadFromCloud(const std::string&, std::any& data) override {
    data.reset();
    return false;
  }
  bool SupportsSaveToCloud() override { return false; }
  bool SaveToCloud(const std::string&, const std::any&) override { return false; }
  bool SaveBytesToCloud(const std::string&, const std::string&) override { return false; }
  int32_t GetLocalFilesNotOnCloudCount() override { return 0; }
  void SaveLocalFilesNotOnCloud() override {}
  engine::Routine PublishCloudFile(std::string fileName, std::vector<std::any> details) override;
  bool DeleteCloudFile(const std::string&) override { return false; }
  std::string GetCloudDirectory() override { return ""; }
  engine::Routine SubmitUserVote(bool vote) override;
  engine::Routine SubmitUserRating(WorldInfoPtr info, float rating) override;
  std::optional<std::vector<std::string>> GetTags() override { return std::nullopt; }
  std::optional<std::vector<WorldInfoPtr>> GetLocaUserlUGCLevelInfo() override { return std::nullopt; }
  engine::Routine UnsubscribeFromLevel(WorldInfoPtr info, WorldInfoCallback onComplete, PlainCallback onFail) override;
  engine::Routine DownloadAndPlayUGCLevel(WorldInfoPtr info, PlainCallback onSuccess, PlainCallback onFail) override;
  engine::Routine DuplicateUGCLevel(WorldInfoPtr world, std::string targetFileName, PlainCallback OnComplete,
                                    PlainCallback OnFail) override;
  void DownloadUGCWorldInfos(WorldBrowseMode mode, WorldInfoCallback onWorldInfoFetched) override;
  engine::Routine PrecacheWorldInfoDetails(WorldInfoPtr info, WorldInfoCallback onComplete) override;
  void UnloadWorldInfoDetails(WorldInfoPtr info) override;
  std::shared_ptr<engine::Texture> GetPreviewImageForWorld(WorldInfoPtr info) override;
  engine::Routine DownloadPortalLevel() override;
  WorldInfoPtr GetPortalLevelInfo() override { return nullptr; }
  std::string GetStatusMessage() override { return ""; }
  std::vector<ListRow> GetButtonDataForWorldInfo(WorldInfoPtr selectedWorld, WorldBrowseMode screenMode) override;
  int32_t GetActiveControllerIndex() override { return 1; }
  std::string GetUsername() override;
  std::string GetWorldPlayedSaveKey(WorldInfoPtr info) override;

  // Outside the interface, with no caller: fixed answers.
  bool ShowGamerPic() { return false; }
  std::shared_ptr<engine::Texture> GetGamerPic() { return nullptr; }
  std::string GetLeaderboardName(const WorldInfoPtr&, LeaderboardType) { return ""; }

  // Routine: adopts a merged map as the store and lets the statistics re-read the progress, once the
  // end-of-run level-up sequence is over.
  engine::Routine ForceLoadFromMergedKeys(SaveDataPtr keys);

  // --- State -------------------------------------------------------------------------------------------
  bool initialized = false;
  int32_t currentDailyLeaderboardIndex = 0;
  std::map<std::string, std::vector<GooglePlayAchievement>> GP_Achievements;
  // Saves: the cover picture of cloud saves (taken once per process) and the cloud write in progress.
  std::shared_ptr<engine::Texture2D> ScreenImage;
  std::string save_data;
  PlainCallback onOnlineSaveComplete;
  ReasonCallback onOnlineSaveFailed;

private:
  static inline std::optional<bool> signedIn;
  // Signed in, and the game already holds a server day: the client's leaderboard display may open.
  static bool LoggedInToGPlay();

  void InitializeAchievementRefs();
  // The cloud saved game's handlers.
  void OnSavedGameOpenedForWrite(const std::string& status, const GameServicesClient::SavedGame& game);
  void OnSavedGameWritten(const std::string& status);
  // A routine with nothing to do: ends at its first step without calling back.
  static engine::Routine EndsAtOnce();

  std::shared_ptr<GameServicesClient> mClient;
  UtcClock mClock;
};
