/*
 * Forwards the game's platform calls to one installed implementation and supplies a neutral answer
 * when there is none. Plain calls look the implementation up through Installed, which also logs
 * the first misuse of each operation, and act at once. Routine calls go through RunOnPlatform,
 * which looks it up only when the returned routine runs and then starts the real work on the
 * implementation's component. SetPlatform changes the shared state, a pointer and a reference to
 * its component, and the two must be set together.
 */
#include "progression/Platform.h"

#include <set>
#include <string>

#include "engine/io/Log.h"

using engine::Log;
using engine::Routine;

// Not owned here, and it says nothing about whether the object still exists. Read it through Get,
// which checks sOwner as well.
IPlatform* Platform::_platform = nullptr;
// The component behind _platform, kept as an engine reference so that its disappearance can be
// noticed; the plain pointer would still look valid.
engine::Ref<engine::Component> Platform::sOwner;

namespace {
// Operations already warned about since the last install: a screen that asks every frame says so once.
std::set<std::string>& Warned() {
  // Made on first use, so a call during the start-up of other static objects finds it ready. The
  // entries are compared by text, not by the address of the name.
  static std::set<std::string> warned;
  return warned;
}
}  // namespace

// Passing null uninstalls. The instance must already be able to return its RoutineOwner, which is
// asked for here.
void Platform::SetPlatform(IPlatform* instance) {
  // Cleared on removal too, so operations called after it are reported afresh.
  Warned().clear();
  _platform = instance;
  sOwner = instance ? &instance->RoutineOwner() : nullptr;
}

// Both parts are tested: with a null sOwner the pointer is withheld even though _platform is still
// set. Nothing is logged, which makes this the quiet way to ask.
IPlatform* Platform::Get() { return _platform && sOwner ? _platform : nullptr; }

const char* Platform::GetPlatformType() {
  IPlatform* p = Get();
  return p ? p->RoutineOwner().TypeName() : "";
}

// The wrapper of every routine operation: at its first step the installed implementation's routine starts
// on (and belongs to) the platform component, and the wrapper waits for its end.
Routine Platform::RunOnPlatform(const char* operation, std::function<Routine(IPlatform&)> make) {
  // Looked up when the wrapper runs, not when it is made, so a routine created before installation
  // still works if it is started afterwards. The warning, too, comes only at that moment.
  // `operation` is kept as a bare pointer and must outlive the wrapper, as the string literals
  // passed here do.
  IPlatform* platform = Installed(operation);
  if (!platform) co_return;
  // `make` was taken by value, so the arguments captured in it live in the wrapper until this call
  // hands them to the implementation.
  engine::RoutineHandle started = platform->RoutineOwner().StartRoutine(operation, make(*platform));
  co_await started;
}

// Use this for calls that are a mistake without a platform, and Get for those that are not. The
// result is meant for immediate use: the component may be gone later.
IPlatform* Platform::Installed(const char* operation) {
  if (IPlatform* p = Get()) return p;
  // insert reports false for a name already present. Two SignIn attempts without a platform thus
  // log one warning, and a SetPlatform between them would allow a second.
  if (!Warned().insert(operation).second) return nullptr;
  Log::Warning(std::string("Platform.") + operation +
               " called before a platform was installed (is the platform object created and sent \"Init\"?); "
               "answering neutrally");
  return nullptr;
}

// --- Life and sign-in -------------------------------------------------------------------------------------

void Platform::Init() {
  // This cannot perform the first installation: the implementation installs itself from its own
  // Init, so before that the call here only logs.
  if (IPlatform* p = Installed("Init")) p->Init();
}

// Asks Get rather than Installed because this is the proper question to put before start-up has
// finished, and it should not log a warning.
bool Platform::IsInitialized() {
  IPlatform* p = Get();
  return p && p->IsInitialized();
}

// None means that no answer is known, which differs from a definite false. Test for a value before
// reading it: an optional that holds false still converts to true.
std::optional<bool> Platform::IsSignedIn() {
  IPlatform* p = Installed("IsSignedIn");
  return p ? p->IsSignedIn() : std::nullopt;
}

// False covers both a missing platform and one that is not signed in or connected; use IsSignedIn
// where the difference matters.
bool Platform::IsSignedInAndConnected() {
  IPlatform* p = Installed("IsSignedInAndConnected");
  return p && p->IsSignedInAndConnected();
}

Routine Platform::SignIn() {
  return RunOnPlatform("SignIn", [](IPlatform& p) { return p.SignIn(); });
}

void Platform::SignOut() {
  if (IPlatform* p = Installed("SignOut")) p->SignOut();
}

// Only forwards; the implementation stays installed as far as this class is concerned, and later
// calls still reach it until SetPlatform is called or its component goes.
void Platform::Shutdown() {
  if (IPlatform* p = Installed("Shutdown")) p->Shutdown();
}

// --- Capabilities and presence -----------------------------------------------------------------------------

bool Platform::SupportsWorkshop() {
  IPlatform* p = Installed("SupportsWorkshop");
  return p && p->SupportsWorkshop();
}

bool Platform::TestedLocalImport() {
  IPlatform* p = Installed("TestedLocalImport");
  return p && p->TestedLocalImport();
}

bool Platform::SupportsLatestNews() {
  IPlatform* p = Installed("SupportsLatestNews");
  return p && p->SupportsLatestNews();
}

bool Platform::SupportsRichPresence() {
  IPlatform* p = Installed("SupportsRichPresence");
  return p && p->SupportsRichPresence();
}

Routine Platform::SetPresence(std::string presence) {
  // The text is captured by copy because the lambda runs after this function has returned. The
  // same holds for the arguments of the other routine operations.
  return RunOnPlatform("SetPresence", [presence](IPlatform& p) { return p.SetPresence(presence); });
}

// --- Leaderboards --------------------------------------------------------------------------------------------

int32_t Platform::GetDailyLeaderboardHistoryCount() {
  IPlatform* p = Installed("GetDailyLeaderboardHistoryCount");
  return p ? p->GetDailyLeaderboardHistoryCount() : 0;
}

void Platform::SetLeaderboardDailyIndex(int32_t index) {
  // An index given before installation is dropped, not remembered, so it must be set again
  // afterwards.
  if (IPlatform* p = Installed("SetLeaderboardDailyIndex")) p->SetLeaderboardDailyIndex(index);
}

void Platform::DownloadScores(WorldInfoPtr info, LeaderboardType type, int32_t startIndex, int32_t endIndex,
                              LeaderboardFilter filter, RowsCallback OnComplete, ReasonCallback OnFail) {
  // This call is made at once, so its arguments can be moved on. Without a platform neither
  // callback comes, and a caller that shows a waiting state must not rely on one to end it.
  if (IPlatform* p = Installed("DownloadScores"))
    p->DownloadScores(std::move(info), type, startIndex, endIndex, filter, std::move(OnComplete), std::move(OnFail));
}

void Platform::CancelScoreAndAvatarDownload() {
  if (IPlatform* p = Installed("CancelScoreAndAvatarDownload")) p->CancelScoreAndAvatarDownload();
}

bool Platform::VisitUGCItemHomepage(WorldInfoPtr info) {
  IPlatform* p = Installed("VisitUGCItemHomepage");
  return p && p->VisitUGCItemHomepage(std::move(info));
}

Routine Platform::GetRank(WorldInfoPtr info, LeaderboardType type, std::function<void(int32_t, int64_t)> OnComplete) {
  return RunOnPlatform("GetRank", [info, type, OnComplete](IPlatform& p) { return p.GetRank(info, type, OnComplete); });
}

Routine Platform::SubmitScore(WorldInfoPtr forWorld, int64_t score, PlainCallback OnCompleteSubmit,
                              std::function<void(int32_t)> OnCalculatedRank, ReasonCallback OnFail) {
  return RunOnPlatform("SubmitScore", [forWorld, score, OnCompleteSubmit, OnCalculatedRank, OnFail](IPlatform& p) {
    return p.SubmitScore(forWorld, score, OnCompleteSubmit, OnCalculatedRank, OnFail);
  });
}

bool Platform::HasFriendsList() {
  IPlatform* p = Installed("HasFriendsList");
  return p && p->HasFriendsList();
}

Routine Platform::GetServerInfo(OnServerInfoFetched infoFetched, OnServerInfoFailedDelegate failed) {
  return RunOnPlatform("GetServerInfo",
                       [infoFetched, failed](IPlatform& p) { return p.GetServerInfo(infoFetched, failed); });
}

// --- Statistics ------------------------------------------------------------------------------------------------

bool Platform::GetStat(const std::string& statName, int32_t& stat) {
  IPlatform* p = Installed("GetStat");
  if (!p) {
    // Written even on failure, so the caller's variable has a defined value. The false result
    // tells this 0 from a real statistic of 0.
    stat = 0;
    return false;
  }
  return p->GetStat(statName, stat);
}

bool Platform::SetStat(const std::string& statName, int32_t stat, bool unlockAchievements) {
  IPlatform* p = Installed("SetStat");
  return p && p->SetStat(statName, stat, unlockAchievements);
}

void Platform::StatsPostLoad(PlayerCurrentStats& stats) {
  // Without a platform the statistics are left exactly as the caller passed them.
  if (IPlatform* p = Installed("StatsPostLoad")) p->StatsPostLoad(stats);
}

bool Platform::StoreStats() {
  IPlatform* p = Installed("StoreStats");
  return p && p->StoreStats();
}

void Platform::OnProfileClicked(engine::SceneObject* gobj) {
  if (IPlatform* p = Installed("OnProfileClicked")) p->OnProfileClicked(gobj);
}

// --- Saves -----------------------------------------------------------------------------------------------------

Routine Platform::DoSaveLocal(SaveDataPtr data, PlainCallback onComplete) {
  return RunOnPlatform("DoSaveLocal", [data, onComplete](IPlatform& p) { return p.DoSaveLocal(data, onComplete); });
}

Routine Platform::DoSaveOnline(SaveDataPtr data, bool forceLocalVersion, PlainCallback onComplete,
                               ReasonCallback onFailed) {
  return RunOnPlatform("DoSaveOnline", [data, forceLocalVersion, onComplete, onFailed](IPlatform& p) {
    return p.DoSaveOnline(data, forceLocalVersion, onComplete, onFailed);
  });
}

Routine Platform::DoLoadLocal(SaveListCallback onComplete) {
  // The routine also ends when no platform is installed, and then onComplete is not called. Its
  // end alone therefore does not show that a list was delivered.
  return RunOnPlatform("DoLoadLocal", [onComplete](IPlatform& p) { return p.DoLoadLocal(onComplete); });
}

Routine Platform::DoLoadOnline(SaveListCallback onComplete, ReasonCallback onFailed) {
  return RunOnPlatform("DoLoadOnline",
                       [onComplete, onFailed](IPlatform& p) { return p.DoLoadOnline(onComplete, onFailed); });
}

// --- Cloud files -------------------------------------------------------------------------------------------------

bool Platform::CloudFileExists(const std::string& fileName) {
  IPlatform* p = Installed("CloudFileExists");
  return p && p->CloudFileExists(fileName);
}

bool Platform::DownloadFromCloud(const std::string& fileName, std::any& data) {
  IPlatform* p = Installed("DownloadFromCloud");
  if (!p) {
    // Emptied so that contents left from an earlier download cannot pass for this file's.
    data.reset();
    return false;
  }
  return p->DownloadFromCloud(fileName, data);
}

bool Platform::SupportsSaveToCloud() {
  IPlatform* p = Installed("SupportsSaveToCloud");
  return p && p->SupportsSaveToCloud();
}

bool Platform::SaveToCloud(const std::string& fileName, const std::any& data) {
  IPlatform* p = Installed("SaveToCloud");
  return p && p->SaveToCloud(fileName, data);
}

bool Platform::SaveBytesToCloud(const std::string& fileName, const std::string& bytes) {
  IPlatform* p = Installed("SaveBytesToCloud");
  return p && p->SaveBytesToCloud(fileName, bytes);
}

int32_t Platform::GetLocalFilesNotOnCloudCount() {
  IPlatform* p = Installed("GetLocalFilesNotOnCloudCount");
  // 0 can mean that nothing is waiting or that there is no platform to ask.
  return p ? p->GetLocalFilesNotOnCloudCount() : 0;
}

void Platform::SaveLocalFilesNotOnCloud() {
  if (IPlatform* p = Installed("SaveLocalFilesNotOnCloud")) p->SaveLocalFilesNotOnCloud();
}

Routine Platform::PublishCloudFile(std::string fileName, std::vector<std::any> details) {
  return RunOnPlatform("PublishCloudFile",
                       [fileName, details](IPlatform& p) { return p.PublishCloudFile(fileName, details); });
}

bool Platform::DeleteCloudFile(const std::string& fileName) {
  IPlatform* p = Installed("DeleteCloudFile");
  return p && p->DeleteCloudFile(fileName);
}

std::string Platform::GetCloudDirectory() {
  IPlatform* p = Installed("GetCloudDirectory");
  // Check for an empty result before joining a file name to it, or the path will not lie in the
  // cloud folder.
  return p ? p->GetCloudDirectory() : std::string();
}

// --- User worlds ---------------------------------------------------------------------------------------------------

Routine Platform::SubmitUserVote(bool vote) {
  return RunOnPlatform("SubmitUserVote", [vote](IPlatform& p) { return p.SubmitUserVote(vote); });
}

Routine Platform::SubmitUserRating(WorldInfoPtr info, float rating) {
  return RunOnPlatform("SubmitUserRating", [info, rating](IPlatform& p) { return p.SubmitUserRating(info, rating); });
}

std::optional<std::vector<std::string>> Platform::GetTags() {
  IPlatform* p = Installed("GetTags");
  // None, rather than an empty list, keeps a missing answer apart from a platform that has no
  // tags.
  return p ? p->GetTags() : std::nullopt;
}

std::optional<std::vector<WorldInfoPtr>> Platform::GetLocaUserlUGCLevelInfo() {
  IPlatform* p = Installed("GetLocaUserlUGCLevelInfo");
  return p ? p->GetLocaUserlUGCLevelInfo() : std::nullopt;
}

void Platform::UnsubscribeFromLevel(WorldInfoPtr info, WorldInfoCallback onComplete, PlainCallback onFail) {
  // Installed runs at the call here, so a missing platform is logged straight away. The routine's
  // handle is not kept, which leaves the caller no means of waiting for it or stopping it.
  if (IPlatform* p = Installed("UnsubscribeFromLevel"))
    p->RoutineOwner().StartRoutine("UnsubscribeFromLevel",
                                   p->UnsubscribeFromLevel(std::move(info), std::move(onComplete), std::move(onFail)));
}

Routine Platform::DownloadAndPlayUGCLevel(WorldInfoPtr info, PlainCallback onSuccess, PlainCallback onFail) {
  return RunOnPlatform("DownloadAndPlayUGCLevel", [info, onSuccess, onFail](IPlatform& p) {
    return p.DownloadAndPlayUGCLevel(info, onSuccess, onFail);
  });
}

Routine Platform::DuplidateUGCLevel(WorldInfoPtr world, PlainCallback onComplete, PlainCallback onFail,
                                    std::string targetFileName) {
  return RunOnPlatform("DuplidateUGCLevel", [world, onComplete, onFail, targetFileName](IPlatform& p) {
    // The file name moves from last place to second. The two callbacks share a type, so the
    // compiler would not notice if they were swapped.
    return p.DuplicateUGCLevel(world, targetFileName, onComplete, onFail);
  });
}

// --- World list and buttons
// -------------------------------------------------------------------------------------------

void Platform::DownloadUGCWorldInfos(WorldBrowseMode mode, WorldInfoCallback onWorldInfoFetched) {
  if (IPlatform* p = Installed("DownloadUGCWorldInfos")) p->DownloadUGCWorldInfos(mode, std::move(onWorldInfoFetched));
}

void Platform::PrecacheWorldInfoDetails(WorldInfoPtr info, WorldInfoCallback onComplete) {
  if (IPlatform* p = Installed("PrecacheWorldInfoDetails"))
    p->RoutineOwner().StartRoutine("PrecacheWorldInfoDetails",
                                   p->PrecacheWorldInfoDetails(std::move(info), std::move(onComplete)));
}

void Platform::UnloadWorldInfoDetails(WorldInfoPtr info) {
  if (IPlatform* p = Installed("UnloadWorldInfoDetails")) p->UnloadWorldInfoDetails(std::move(info));
}

std::shared_ptr<engine::Texture> Platform::GetPreviewImageForWorld(WorldInfoPtr info) {
  IPlatform* p = Installed("GetPreviewImageForWorld");
  // Null without a platform, so check the image before using it.
  return p ? p->GetPreviewImageForWorld(std::move(info)) : nullptr;
}

Routine Platform::DownloadPortalLevel() {
  return RunOnPlatform("DownloadPortalLevel", [](IPlatform& p) { return p.DownloadPortalLevel(); });
}

WorldInfoPtr Platform::GetPortalLevelInfo() {
  IPlatform* p = Installed("GetPortalLevelInfo");
  return p ? p->GetPortalLevelInfo() : nullptr;
}

std::string Platform::GetStatusMessage() {
  IPlatform* p = Installed("GetStatusMessage");
  return p ? p->GetStatusMessage() : std::string();
}

std::vector<ListRow> Platform::GetButtonDataForWorldInfo(WorldInfoPtr worldInfo, WorldBrowseMode screenMode) {
  IPlatform* p = Installed("GetButtonDataForWorldInfo");
  return p ? p->GetButtonDataForWorldInfo(std::move(worldInfo), screenMode) : std::vector<ListRow>();
}

int32_t Platform::GetActiveControllerIndex() {
  IPlatform* p = Installed("GetActiveControllerIndex");
  return p ? p->GetActiveControllerIndex() : 0;
}

std::string Platform::GetUsername() {
  IPlatform* p = Installed("GetUsername");
  return p ? p->GetUsername() : std::string();
}

std::string Platform::GetWorldPlayedSaveKey(WorldInfoPtr info) {
  IPlatform* p = Installed("GetWorldPlayedSaveKey");
  // Without a platform every world gets the same empty key, so a record stored under it could not
  // tell one world from another.
  return p ? p->GetWorldPlayedSaveKey(std::move(info)) : std::string();
}
