#include "core/GameSeams.h"

#include <set>

#include "engine/io/Log.h"
#include "engine/scene/World.h"

using engine::Log;

namespace {
std::set<std::string, std::less<>>& Noticed() {
  static std::set<std::string, std::less<>> s;
  return s;
}
}  // namespace

void CallJournal::Begin() {
  sCalls.clear();
  sRecording = true;
}

std::vector<std::string> CallJournal::End() {
  sRecording = false;
  return std::move(sCalls);
}

void CallJournal::Note(std::string_view call) {
  if (sRecording) sCalls.emplace_back(call);
}

namespace seam {

void NotBuilt(const char* operation, bool note) {
  if (note) CallJournal::Note(operation);
  // Some seams are called every frame: only the first call of each may allocate.
  if (Noticed().find(std::string_view(operation)) != Noticed().end()) return;
  Noticed().emplace(operation);
  Log::Info(std::string(operation) + " is not built yet; nothing done");
}

void ResetProcessState() {
  Noticed().clear();
  PurchaseInventorySave::ResetProcessState();
}

int32_t Player::GetStartMultiplier(Player*) {
  NotBuilt("Player.GetStartMultiplier");
  return 1;
}
void Player::ResetHud(Player*) { NotBuilt("Player.ResetHud"); }
void Player::EndRound(Player*) { NotBuilt("Player.EndRound"); }
void Player::SetPaused(Player*, bool) { NotBuilt("Player.SetPaused"); }
void Player::ResetFOV(Player*) { NotBuilt("Player.ResetFOV"); }
void Player::NotifyEnteringPortal(Player*) { NotBuilt("Player.NotifyEnteringPortal"); }

void WorldSpawnManager::StartRound(WorldDefinition*) { NotBuilt("WorldSpawnManager.StartRound"); }
void WorldSpawnManager::CleanupWorld(bool) {
  NotBuilt("WorldSpawnManager.CleanupWorld");
  // What the spawn manager owns for the run goes with it.
  for (auto& r : roundCleanupObjs)
    if (engine::SceneObject* o = r.Get()) engine::DestroyImmediate(o);
  roundCleanupObjs.clear();
}
void WorldSpawnManager::AddRoundCleanupObj(engine::SceneObject* obj) {
  CallJournal::Note("WorldSpawnManager.AddRoundCleanupObj");
  roundCleanupObjs.emplace_back(obj);
}
void WorldSpawnManager::StaticInit() { CallJournal::Note("WorldSpawnManager.StaticInit"); }

void GameEventStateManager::Init() { NotBuilt("GameEventStateManager.Init"); }
void GameEventStateManager::Reset(WorldDefinition*, bool) { NotBuilt("GameEventStateManager.Reset"); }
void GameEventStateManager::ExecuteEvent(const std::string&, engine::SceneObject*, int32_t, bool) {
  NotBuilt("GameEventStateManager.ExecuteEvent");
}
void GameEventStateManager::Cleanup() { NotBuilt("GameEventStateManager.Cleanup"); }

void MovementManager::init() { NotBuilt("MovementManager.init"); }

void MusicGenerator::Init() { NotBuilt("MusicGenerator.Init"); }
void MusicGenerator::SetGameState(CurrentGameState state) {
  NotBuilt("MusicGenerator.SetGameState");
  lastState = state;
}
void MusicGenerator::StartRound() { NotBuilt("MusicGenerator.StartRound"); }
void MusicGenerator::StopAll() { NotBuilt("MusicGenerator.StopAll"); }

void SunPivotOps::Init(SunPivot&) { NotBuilt("SunPivot.Init"); }
void SunPivotOps::SetPlayer(SunPivot&, Player*) { NotBuilt("SunPivot.SetPlayer"); }
void SunPivotOps::ResetRound(SunPivot&, WorldDefinition*) { NotBuilt("SunPivot.ResetRound"); }
void SunPivotOps::BeginRound(SunPivot&) { NotBuilt("SunPivot.BeginRound"); }
void SunPivotOps::EndRound(SunPivot&) { NotBuilt("SunPivot.EndRound"); }

void WorldEditor::Init() { NotBuilt("WorldEditor.Init"); }
bool WorldEditor::LoadWorldDef(const std::string& fileName, const std::string&) {
  NotBuilt("WorldEditor.LoadWorldDef");
  Log::Warning("The world editor cannot load \"" + fileName + "\" yet");
  return false;
}

void WorldDefinitionOps::Cleanup(WorldDefinition&) { NotBuilt("WorldDefinition.Cleanup"); }
void OptimizedScene::DestroyIfPresent() { CallJournal::Note("OptimizedScene.Destroy"); }

void PurchaseInventorySave::Init() {
  NotBuilt("PurchaseInventorySave.Init");
  Log::Warning("The inventory file is not built yet: the tri balance lives in memory for this run only");
}
int32_t PurchaseInventorySave::GetInt(const std::string& key, int32_t defaultValue) {
  auto it = sInts.find(key);
  return it == sInts.end() ? defaultValue : it->second;
}
void PurchaseInventorySave::SetInt(const std::string& key, int32_t value, bool) { sInts[key] = value; }
void PurchaseInventorySave::ResetProcessState() { sInts.clear(); }

void FPSCounter::StartFPSMeasurement() {
  CallJournal::Note("FPSCounter.StartFPSMeasurement");
  engine::World* w = engine::World::TryGet();
  sStartFrame = w ? w->frameCount() : 0;
  sStartTime = w ? w->unscaledTime() : 0;
}
float FPSCounter::EndFPSMeasurement() {
  CallJournal::Note("FPSCounter.EndFPSMeasurement");
  engine::World* w = engine::World::TryGet();
  if (!w) return 0;
  // The world's unscaled clock is real time between frames (a frame longer than a third of a second counts
  // as a third): frames over it is the frame rate the player saw.
  const float seconds = w->unscaledTime() - sStartTime;
  const auto frames = static_cast<float>(w->frameCount() - sStartFrame);
  // No time measured (the same frame): no frame rate to speak of, so nothing to offer a slow machine.
  return seconds > 0 ? frames / seconds : 60.0f;
}
void FPSCounter::ReportFPSMeasurement(float) { NotBuilt("FPSCounter.ReportFPSMeasurement"); }

void OstrelAnalytics::Enable() { NotBuilt("OstrelAnalytics.Enable"); }
void OstrelAnalytics::StartPlaying() { NotBuilt("OstrelAnalytics.StartPlaying"); }
void OstrelAnalytics::StartRound() { NotBuilt("OstrelAnalytics.StartRound"); }
void OstrelAnalytics::UpdatePlaytime() {
  // Every frame: kept out of the journal, so that a recorded run stays readable.
  NotBuilt("OstrelAnalytics.UpdatePlaytime", false);
}

void OstrelUser::Instance() { NotBuilt("OstrelUser.Instance"); }

void PlayerStatsOps::ResetRound(PlayerCurrentStats*) { NotBuilt("PlayerStats.ResetRound"); }
void PlayerStatsOps::UpdateStat(PlayerCurrentStats*, PlayerStatType type, int32_t) {
  NotBuilt("PlayerStats.UpdateStat", false);
  CallJournal::Note(std::string("PlayerStats.UpdateStat ") + PlayerStatTypeName(type));
}

engine::Routine LocalHighscores::UpdateLocalKeysAndScoresFromLeaderboard(std::string mode, bool) {
  NotBuilt("GameState.UpdateLocalKeysAndScoresFromLeaderboard", false);
  CallJournal::Note("GameState.UpdateLocalKeysAndScoresFromLeaderboard " + mode);
  co_return;
}

void WorldEntry::EnterGameMode(const std::shared_ptr<WorldInfo>&, const std::function<void()>&,
                               const std::function<void()>& onFailed) {
  NotBuilt("GameState.EnterGameMode");
  Log::Warning("Entering a world is not built yet; staying on the menus");
  if (onFailed) onFailed();
}
void ScreenOps::ActivatePause(engine::Component*) { NotBuilt("VantorScreen_GameHud.ActivatePause"); }
void ScreenOps::UpdateSelectedAbilities(engine::Component*, Player*) {
  NotBuilt("VantorScreen_ObjectivesPanel.UpdateSelectedAbilities");
}
void ScreenOps::EnableWorldsScreenInEditorMode(engine::Component*) {
  NotBuilt("VantorScreen_Worlds.EnableScreenWithMode");
}

void ScreenOps::SetWorldsScreenMode(engine::Component*, int32_t) { NotBuilt("VantorScreen_Worlds.mode"); }
void ScreenOps::DecideNewsPanel(engine::Component*, bool) { NotBuilt("VantorScreen_Launch news panel"); }

void WorldEntry::DoPortalWorldSequence() { NotBuilt("GameState.DoPortalWorldSequence"); }

}  // namespace seam
