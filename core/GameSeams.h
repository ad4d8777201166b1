// Stand-ins for the parts of the game that the game controller, the craft and the spawn manager drive but
// that are not built yet: the world editor, the
// frame-rate counter, the score-service client and parts of the analytics. Each is named
// after the class and operation it stands for (seam::WorldEditor::LoadWorldDef stands for
// WorldEditor.LoadWorldDef) and does only what can honestly be done today, usually nothing; the first
// call of each says so in the log. When the real part lands, its seam goes and the call sites drop the
// "seam::" prefix.
//
// Every seam call, and every call of a real neighbour that the controller's run lifecycle makes, is noted
// in the call journal while one is recording, so tests can check the order in which the controller drives
// its neighbours:
//
//   CallJournal::Begin();
//   game->StartRound(false);
//   std::vector<std::string> calls = CallJournal::End();   // "FPSCounter.StartFPSMeasurement", ...
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CurrentGameState.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "progression/PlayerStatType.h"

class WorldDefinition;
class WorldInfo;
class WorldSpawnManager;
class SpawnObjectInfo;
class SpawnObjectScriptBase;
class SunPivot;
class PlayerCurrentStats;
class Player;
namespace engine {
class Camera;
class Light;
class Renderer;
class Transform;
class AudioClip;
class AudioSource;
class Material;
class Texture;
}  // namespace engine

// The ordered record of the controller's calls to its neighbours. Off (and free) unless a test records.
class CallJournal {
public:
  static void Begin();
  static std::vector<std::string> End();
  static bool recording() { return sRecording; }
  static void Note(std::string_view call);

private:
  static inline bool sRecording = false;
  static inline std::vector<std::string> sCalls;
};

namespace seam {

// Says once per program that `operation` is not built yet, and notes the call (unless the caller notes a
// more telling entry itself).
void NotBuilt(const char* operation, bool note = true);

// The world editor: lives on the copy of the controller's editor template.
class WorldEditor : public engine::Component {
  ENGINE_COMPONENT(WorldEditor)
  void Init();
  // No editor can load a world yet: false, so edit mode is not entered for a test run's return.
  bool LoadWorldDef(const std::string& fileName, const std::string& filePath);
  // The world being edited (none: the sun does nothing in edit mode) and the sun slider, 0 to 1.
  std::shared_ptr<WorldDefinition> worldDef;
  float sunSliderPct = 0;
};

// The frame-rate counter: a real measurement (frames over unscaled seconds), so the low-frame-rate offer is
// made on the truth.
class FPSCounter {
public:
  static void StartFPSMeasurement();
  static float EndFPSMeasurement();
  static void ReportFPSMeasurement(float average);

private:
  static inline int64_t sStartFrame = 0;
  static inline float sStartTime = 0;
};

class OstrelAnalytics {
public:
  static void Enable();
  static void StartPlaying();
  static void StartRound();
  static void UpdatePlaytime();
  // The "Level_Up" event with the new level, on every level-up.
  static void SendLevelUp(int32_t level);
  // A run's totals ("RoundTriCount", "Score"), the end of the run and the report of its totals.
  static void SetRoundTotal(const std::string& key, int64_t value);
  static void EndRound();
  static void SendAndClearRoundTotal();
};

class OstrelUser {
public:
  static void Instance();
};

// Screen operations the controller calls that the screens do not have yet.
class ScreenOps {
public:
  // VantorScreen_Worlds.EnableScreenWithMode(LevelEditor).
  static void EnableWorldsScreenInEditorMode(engine::Component* worldsScreen);
  // The worlds screen's browse mode (LevelEditor 1, UserWorlds 2), set before it opens.
  static void SetWorldsScreenMode(engine::Component* worldsScreen, int32_t mode);
  // The launch screen's news panel, decided after sign-in (signed in or not).
  static void DecideNewsPanel(engine::Component* launchScreen, bool signedIn);
  // VantorScreen_Worlds.SetDirty: the worlds screen shows newly unlocked worlds (after a level-up or a reset).
  static void SetWorldsDirty(bool listDirty, bool unlocksDirty);
  // VantorScreen_Badge.SetDecalToMaterial: a decal texture onto a wing's decal material.
  static void SetDecalToMaterial(engine::Material* material, const std::shared_ptr<engine::Texture>& texture);
};


// Back to a fresh program: every "not built" notice may be given again. Tests use it.
void ResetProcessState();

}  // namespace seam
