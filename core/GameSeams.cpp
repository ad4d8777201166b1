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
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldSpawnManager.h"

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
void OstrelAnalytics::SetRoundTotal(const std::string&, int64_t) { NotBuilt("OstrelAnalytics.SetRoundTotal"); }
void OstrelAnalytics::EndRound() { NotBuilt("OstrelAnalytics.EndRound"); }
void OstrelAnalytics::SendAndClearRoundTotal() { NotBuilt("OstrelAnalytics.SendAndClearRoundTotal"); }

void OstrelUser::Instance() { NotBuilt("OstrelUser.Instance"); }

void ScreenOps::EnableWorldsScreenInEditorMode(engine::Component*) {
  NotBuilt("VantorScreen_Worlds.EnableScreenWithMode");
}

void ScreenOps::SetWorldsScreenMode(engine::Component*, int32_t) { NotBuilt("VantorScreen_Worlds.mode"); }
void ScreenOps::DecideNewsPanel(engine::Component*, bool) { NotBuilt("VantorScreen_Launch news panel"); }
void ScreenOps::SetWorldsDirty(bool, bool) { NotBuilt("VantorScreen_Worlds.SetDirty"); }
void ScreenOps::SetDecalToMaterial(engine::Material*, const std::shared_ptr<engine::Texture>&) {
  NotBuilt("VantorScreen_Badge.SetDecalToMaterial");
}

}  // namespace seam
