#include "core/GameSeams.h"

#include <algorithm>
#include <limits>
#include <set>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "progression/Platform.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"
#include "engine/scene/World.h"
#include "engine/audio/AudioSource.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldDefinition.h"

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
}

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
float WorldSpawnManager::CalculatePowerupScale() {
  NotBuilt("WorldSpawnManager.CalculatePowerupScale", false);
  return 1;
}
SpawnObjectScriptBase* WorldSpawnManager::GetBuildingFromBucket(int32_t classIdx, engine::Vector3 position,
                                                                 engine::Quaternion rotation, bool executeSpawnEvents) {
  NotBuilt("WorldSpawnManager.GetBuildingFromBucket (no pools: the template is copied)");
  GameState* game = GameState::Instance();
  WorldDefinition* world = game ? game->worldDef.get() : nullptr;
  if (!world || classIdx < 0 || static_cast<size_t>(classIdx) >= world->ObjectDefinitions.size()) return nullptr;
  SpawnObjectInfo& def = world->ObjectDefinitions[static_cast<size_t>(classIdx)];
  engine::SceneObject* tmpl = def.templateObject.Get();
  if (!tmpl) return nullptr;
  engine::SceneObject* copy = engine::Instantiate(*tmpl, position, rotation);
  auto* spawnable = copy->GetComponent<SpawnObjectScriptBase>();
  if (!spawnable) {
    engine::DestroyImmediate(copy);
    return nullptr;
  }
  spawnable->classIdx = classIdx;
  spawnable->recycled = false;
  spawnable->SetSpawnableActive(true);
  if (def.isDynamic && executeSpawnEvents) {
    spawnable->OnSpawnedInWorld();
    if (GameEventStateManager* events = GameEventStateManager::Instance())
      events->ExecuteEventsForSpawnObject(spawnable, &def, 0);
  }
  return spawnable;
}

void WorldSpawnManager::RegisterSpawnEventForObjectDef(const std::string& objectID) { ++spawnEventCounts[objectID]; }

int32_t WorldSpawnManager::GetSpawnCountForObjectDef(const std::string& objectID) const {
  auto it = spawnEventCounts.find(objectID);
  return it == spawnEventCounts.end() ? 0 : it->second;
}

bool WorldSpawnManager::ObjectIsRelevantToPlayer(engine::Vector3, float) const {
  NotBuilt("WorldSpawnManager.ObjectIsRelevantToPlayer", false);
  return true;
}
void WorldSpawnManager::RecycleBuildingIntoBucket(SpawnObjectScriptBase* building, int32_t classIdx,
                                                  bool notifyRecycle, bool) {
  NotBuilt("WorldSpawnManager.RecycleBuildingIntoBucket (no pools: the object is hidden, not pooled)");
  if (!building) return;
  if (classIdx < 0) {
    Log::Warning("Couldn't recycle bulding because class index was out of range: " + building->gameObject().name() +
                 ". index: " + std::to_string(classIdx));
    return;
  }
  if (!building->GE_SpawnID.empty()) --spawnEventCounts[building->GE_SpawnID];
  building->GE_SpawnID.clear();
  building->recycled = true;
  if (notifyRecycle) building->BroadcastRecycledIntoPool();
  // A recycle hook may have destroyed it (DestroyOnRecycle).
  if (!building->IsAlive()) return;
  building->noEarlyCull = false;
  building->spawnedChunkIdx = -1;
  building->SetSpawnableActive(false);
  if (building->transform().parent()) building->transform().SetParent(nullptr, true);
  building->recycleSelfWhenParentRecycled = false;
}

void MusicGenerator::Init() { NotBuilt("MusicGenerator.Init"); }
void MusicGenerator::SetGameState(CurrentGameState state) {
  NotBuilt("MusicGenerator.SetGameState");
  lastState = state;
}
void MusicGenerator::StartRound() { NotBuilt("MusicGenerator.StartRound"); }
void MusicGenerator::StopAll() { NotBuilt("MusicGenerator.StopAll"); }
void MusicGenerator::PlayOneShotFX(const std::shared_ptr<engine::AudioClip>&, float) {
  NotBuilt("MusicGenerator.PlayOneShotFX");
}
void MusicGenerator::PlayOneShotFX(const std::shared_ptr<engine::AudioClip>& clip, engine::AudioSource* source,
                                   float volume) {
  NotBuilt("MusicGenerator.PlayOneShotFX (played on the given source at the given volume)");
  if (source && clip) source->PlayOneShot(clip, volume);
}
void MusicGenerator::PlayerJumped() { NotBuilt("MusicGenerator.PlayerJumped"); }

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

void OstrelAnalytics::SendLevelUp(int32_t) { NotBuilt("OstrelAnalytics.SendLevelUp"); }

void OstrelUser::Instance() { NotBuilt("OstrelUser.Instance"); }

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
void ScreenOps::SetWorldsDirty(bool, bool) { NotBuilt("VantorScreen_Worlds.SetDirty"); }
void ScreenOps::SetDecalToMaterial(engine::Material*, const std::shared_ptr<engine::Texture>&) {
  NotBuilt("VantorScreen_Badge.SetDecalToMaterial");
}

void WorldEntry::DoPortalWorldSequence() { NotBuilt("GameState.DoPortalWorldSequence"); }

}  // namespace seam
