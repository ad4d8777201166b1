// The platform-services interface: sign-in, achievements and statistics, leaderboards, the server day,
// saving and loading, cloud files, user worlds, the world list and the worlds screen's buttons. One
// implementation is active at a time and everything else reaches it through the static facade Platform.
//
// Operations returning a Routine do their work when run; callers never run them directly but through
// Platform, which runs them on the implementation's own component (RoutineOwner). Results come back only
// through the callbacks passed in. An operation a platform cannot do answers its neutral value (false, 0,
// "", none) or returns a routine that ends at once without calling back.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "progression/CurrentServerInfo.h"
#include "progression/SaveGame.h"
#include "ui/ListRow.h"

class WorldInfo;
class PlayerCurrentStats;
namespace engine {
class SceneObject;
class Texture;
}  // namespace engine

enum class LeaderboardType { AllTime = 0, Daily = 1 };
enum class LeaderboardFilter { World = 0, Friends = 1, Me = 2 };
// The worlds screen's modes; Default keeps the current one.
enum class WorldBrowseMode { BuiltIn = 0, LevelEditor = 1, UserWorlds = 2, Default = 3 };

// World catalogue entries are shared: the platform fills in a world's preview and load state in place.
using WorldInfoPtr = std::shared_ptr<WorldInfo>;

using OnServerInfoFetched = std::function<void(std::shared_ptr<CurrentServerInfo>)>;
using OnServerInfoFailedDelegate = std::function<void(std::string)>;
using SaveListCallback = std::function<void(std::optional<SaveGame::KeyList>)>;
using ReasonCallback = std::function<void(std::string)>;
using PlainCallback = std::function<void()>;
using RowsCallback = std::function<void(std::vector<ListRow>)>;
using WorldInfoCallback = std::function<void(WorldInfoPtr)>;

class IPlatform {
public:
  virtual ~IPlatform() = default;

  // The component the platform's routines run on and belong to.
  virtual engine::Component& RoutineOwner() = 0;

  // --- Life and sign-in ---------------------------------------------------------------------------------
  // Installs the implementation in the facade and begins signing in.
  virtual void Init() = 0;
  // True once the first sign-in attempt has settled, successful or not.
  virtual bool IsInitialized() = 0;
  // No value while the sign-in attempt runs; then yes or no.
  virtual std::optional<bool> IsSignedIn() = 0;
  // The account is authenticated at this moment.
  virtual bool IsSignedInAndConnected() = 0;
  virtual engine::Routine SignIn() = 0;
  virtual void SignOut() = 0;
  virtual void Shutdown() = 0;

  // --- Capabilities and presence ------------------------------------------------------------------------
  virtual bool SupportsWorkshop() = 0;
  virtual bool TestedLocalImport() = 0;
  virtual bool SupportsLatestNews() = 0;
  virtual bool SupportsRichPresence() = 0;
  virtual engine::Routine SetPresence(std::string presence) = 0;

  // --- Leaderboards -------------------------------------------------------------------------------------
  virtual int32_t GetDailyLeaderboardHistoryCount() = 0;
  virtual void SetLeaderboardDailyIndex(int32_t index) = 0;
  // Rows of the ranks startIndex to endIndex, each with at least "username", "score" (decimal text) and
  // "ranklabel"; then exactly one of the callbacks.
  virtual void DownloadScores(WorldInfoPtr info, LeaderboardType type, int32_t startIndex, int32_t endIndex,
                              LeaderboardFilter filter, RowsCallback OnComplete, ReasonCallback OnFail) = 0;
  virtual void CancelScoreAndAvatarDownload() = 0;
  virtual bool VisitUGCItemHomepage(WorldInfoPtr info) = 0;
  // (rank, score) of the player on the world's board; a rank below 1 means none.
  virtual engine::Routine GetRank(WorldInfoPtr info, LeaderboardType type,
                                  std::function<void(int32_t, int64_t)> OnComplete) = 0;
  // Posts the score; OnCompleteSubmit once the post has settled, later the rank (-1 when none was read).
  virtual engine::Routine SubmitScore(WorldInfoPtr forWorld, int64_t score, PlainCallback OnCompleteSubmit,
                                      std::function<void(int32_t)> OnCalculatedRank, ReasonCallback OnFail) = 0;
  virtual std::string GetDailySuffix() = 0;
  virtual std::string GetAllTimeSuffix() = 0;
  virtual bool HasFriendsList() = 0;
  virtual engine::Routine GetServerInfo(OnServerInfoFetched infoFetched, OnServerInfoFailedDelegate failed) = 0;

  // --- Statistics ---------------------------------------------------------------------------------------
  virtual bool GetStat(const std::string& statName, int32_t& stat) = 0;
  virtual bool SetStat(const std::string& statName, int32_t stat, bool unlockAchievements) = 0;
  virtual void StatsPostLoad(PlayerCurrentStats& stats) = 0;
  virtual bool StoreStats() = 0;
  virtual void OnProfileClicked(engine::SceneObject* gobj) = 0;

  // --- Saves --------------------------------------------------------------------------------------------
  virtual engine::Routine DoSaveLocal(SaveDataPtr data, PlainCallback onComplete) = 0;
  virtual engine::Routine DoSaveOnline(SaveDataPtr data, bool forceLocalVersion, PlainCallback onComplete,
                                       ReasonCallback onFailed) = 0;
  virtual engine::Routine DoLoadLocal(SaveListCallback onComplete) = 0;
  virtual engine::Routine DoLoadOnline(SaveListCallback onComplete, ReasonCallback onFailed) = 0;

  // --- Cloud files --------------------------------------------------------------------------------------
  virtual bool CloudFileExists(const std::string& fileName) = 0;
  virtual bool DownloadFromCloud(const std::string& fileName, std::any& data) = 0;
  virtual bool SupportsSaveToCloud() = 0;
  virtual bool SaveToCloud(const std::string& fileName, const std::any& data) = 0;
  virtual bool SaveBytesToCloud(const std::string& fileName, const std::string& bytes) = 0;
  virtual int32_t GetLocalFilesNotOnCloudCount() = 0;
  virtual void SaveLocalFilesNotOnCloud() = 0;
  virtual engine::Routine PublishCloudFile(std::string fileName, std::vector<std::any> details) = 0;
  virtual bool DeleteCloudFile(const std::string& fileName) = 0;
  virtual std::string GetCloudDirectory() = 0;

  // --- User worlds --------------------------------------------------------------------------------------
  virtual engine::Routine SubmitUserVote(bool vote) = 0;
  virtual engine::Routine SubmitUserRating(WorldInfoPtr info, float rating) = 0;
  virtual std::optional<std::vector<std::string>> GetTags() = 0;
  virtual std::optional<std::vector<WorldInfoPtr>> GetLocaUserlUGCLevelInfo() = 0;
  virtual engine::Routine UnsubscribeFromLevel(WorldInfoPtr info, WorldInfoCallback onComplete,
                                               PlainCallback onFail) = 0;
  virtual engine::Routine DownloadAndPlayUGCLevel(WorldInfoPtr info, PlainCallback onSuccess, PlainCallback onFail) = 0;
  virtual engine::Routine DuplicateUGCLevel(WorldInfoPtr world, std::string targetFileName, PlainCallback OnComplete,
                                            PlainCallback OnFail) = 0;

  // --- World list and buttons ---------------------------------------------------------------------------
  // Calls back once per world to show in that mode.
  virtual void DownloadUGCWorldInfos(WorldBrowseMode mode, WorldInfoCallback onWorldInfoFetched) = 0;
  virtual engine::Routine PrecacheWorldInfoDetails(WorldInfoPtr info, WorldInfoCallback onComplete) = 0;
  virtual void UnloadWorldInfoDetails(WorldInfoPtr info) = 0;
  virtual std::shared_ptr<engine::Texture> GetPreviewImageForWorld(WorldInfoPtr info) = 0;
  virtual engine::Routine DownloadPortalLevel() = 0;
  virtual WorldInfoPtr GetPortalLevelInfo() = 0;
  virtual std::string GetStatusMessage() = 0;
  virtual std::vector<ListRow> GetButtonDataForWorldInfo(WorldInfoPtr worldInfo, WorldBrowseMode screenMode) = 0;
  virtual int32_t GetActiveControllerIndex() = 0;
  virtual std::string GetUsername() = 0;
  virtual std::string GetWorldPlayedSaveKey(WorldInfoPtr info) = 0;
};
