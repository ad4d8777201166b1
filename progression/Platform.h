// The static facade over the active platform-services implementation. Every part of the game reaches the
// platform through it, so no caller depends on which implementation is installed.
//
//   if (Platform::IsInitialized()) Platform::SetStat("CLOUDS_RUN", clouds, true);
//   StartRoutine(Platform::SubmitScore(world, score, onSubmitted, onRank, onFail));   // or co_await it
//
// The routine operations return a wrapper: when run, it starts the implementation's routine on the
// implementation's own component and waits until that has ended, so the work belongs to the platform
// object and outlives the caller's screen. UnsubscribeFromLevel and PrecacheWorldInfoDetails start their
// routine at once and return; only their callbacks tell the outcome.
//
// Before an implementation is installed (or after its component is gone) every call answers neutrally:
// IsInitialized false, other questions false, 0, "" or none, routines end at once, no callback is called.
// Such a call is a mistake of start-up order, so it logs a warning naming the operation (once per operation
// until a platform is installed).
#pragma once

#include "progression/IPlatform.h"

class Platform {
public:
  // The implementation calls this from its own Init.
  static void SetPlatform(IPlatform* instance);
  // The installed implementation, or null.
  static IPlatform* Get();
  // The implementation's component type name, or "" with none installed.
  static const char* GetPlatformType();

  static void Init();
  static bool IsInitialized();
  static std::optional<bool> IsSignedIn();
  static bool IsSignedInAndConnected();
  static engine::Routine SignIn();
  static void SignOut();
  static void Shutdown();
  static bool SupportsWorkshop();
  static bool TestedLocalImport();
  static bool SupportsLatestNews();
  static bool SupportsRichPresence();
  static engine::Routine SetPresence(std::string presence);
  static int32_t GetDailyLeaderboardHistoryCount();
  static void SetLeaderboardDailyIndex(int32_t index);
  static void DownloadScores(WorldInfoPtr info, LeaderboardType type, int32_t startIndex, int32_t endIndex,
                             LeaderboardFilter filter, RowsCallback OnComplete, ReasonCallback OnFail);
  static void CancelScoreAndAvatarDownload();
  static bool VisitUGCItemHomepage(WorldInfoPtr info);
  static engine::Routine GetRank(WorldInfoPtr info, LeaderboardType type,
                                 std::function<void(int32_t, int64_t)> OnComplete);
  static engine::Routine SubmitScore(WorldInfoPtr forWorld, int64_t score, PlainCallback OnCompleteSubmit,
                                     std::function<void(int32_t)> OnCalculatedRank, ReasonCallback OnFail);
  static bool HasFriendsList();
  static engine::Routine GetServerInfo(OnServerInfoFetched infoFetched, OnServerInfoFailedDelegate failed);
  static bool GetStat(const std::string& statName, int32_t& stat);
  static bool SetStat(const std::string& statName, int32_t stat, bool unlockAchievements);
  static void StatsPostLoad(PlayerCurrentStats& stats);
  static bool StoreStats();
  static void OnProfileClicked(engine::SceneObject* gobj);
  static engine::Routine DoSaveLocal(SaveDataPtr data, PlainCallback onComplete);
  static engine::Routine DoSaveOnline(SaveDataPtr data, bool forceLocalVersion, PlainCallback onComplete,
                                      ReasonCallback onFailed);
  static engine::Routine DoLoadLocal(SaveListCallback onComplete);
  static engine::Routine DoLoadOnline(SaveListCallback onComplete, ReasonCallback onFailed);
  static bool CloudFileExists(const std::string& fileName);
  static bool DownloadFromCloud(const std::string& fileName, std::any& data);
  static bool SupportsSaveToCloud();
  static bool SaveToCloud(const std::string& fileName, const std::any& data);
  static bool SaveBytesToCloud(const std::string& fileName, const std::string& bytes);
  static int32_t GetLocalFilesNotOnCloudCount();
  static void SaveLocalFilesNotOnCloud();
  static engine::Routine PublishCloudFile(std::string fileName, std::vector<std::any> details);
  static bool DeleteCloudFile(const std::string& fileName);
  static std::string GetCloudDirectory();
  static engine::Routine SubmitUserVote(bool vote);
  static engine::Routine SubmitUserRating(WorldInfoPtr info, float rating);
  static std::optional<std::vector<std::string>> GetTags();
  static std::optional<std::vector<WorldInfoPtr>> GetLocaUserlUGCLevelInfo();
  static void UnsubscribeFromLevel(WorldInfoPtr info, WorldInfoCallback onComplete, PlainCallback onFail);
  static engine::Routine DownloadAndPlayUGCLevel(WorldInfoPtr info, PlainCallback onSuccess, PlainCallback onFail);
  // Spelled, and its arguments ordered, as callers have always called it; forwarded as
  // (world, targetFileName, onComplete, onFail).
  static engine::Routine DuplidateUGCLevel(WorldInfoPtr world, PlainCallback onComplete, PlainCallback onFail,
                                           std::string targetFileName);
  static void DownloadUGCWorldInfos(WorldBrowseMode mode, WorldInfoCallback onWorldInfoFetched);
  static void PrecacheWorldInfoDetails(WorldInfoPtr info, WorldInfoCallback onComplete);
  static void UnloadWorldInfoDetails(WorldInfoPtr info);
  static std::shared_ptr<engine::Texture> GetPreviewImageForWorld(WorldInfoPtr info);
  static engine::Routine DownloadPortalLevel();
  static WorldInfoPtr GetPortalLevelInfo();
  static std::string GetStatusMessage();
  static std::vector<ListRow> GetButtonDataForWorldInfo(WorldInfoPtr worldInfo, WorldBrowseMode screenMode);
  static int32_t GetActiveControllerIndex();
  static std::string GetUsername();
  static std::string GetWorldPlayedSaveKey(WorldInfoPtr info);

private:
  // The installed implementation, or null after logging that `operation` was called without one.
  static IPlatform* Installed(const char* operation);
  static engine::Routine RunOnPlatform(const char* operation, std::function<engine::Routine(IPlatform&)> make);

  static IPlatform* _platform;
  static engine::Ref<engine::Component> sOwner;
};
