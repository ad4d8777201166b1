/*
 * Flies a world and writes the spawn manager's decisions as JSON lines. Run puts a ReportObserver
 * on the manager's template and starts the run; the callbacks then add lines to a buffer, which
 * Run empties into the stream after each step. Because the lines wait in that buffer, the tuning
 * line comes out first even if callbacks already fired during the start.
 */
#include "diagnostics/FieldReport.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/Player.h"
#include "diagnostics/FieldFlight.h"
#include "engine/io/Log.h"
#include "engine/scene/World.h"
#include "world/WorldSpawnManager.h"

using engine::Log;
using nlohmann::json;

namespace {

class ReportObserver : public FieldObserver {
public:
  std::vector<std::string> lines;
  void PatternsChosen(int32_t stageIdx, int32_t seed, int32_t draws, const std::vector<PatternSelection>& chosen) override {
    // Each selection becomes an [index, weight] pair, so pattern 3 with weight 2 is written as
    // [3,2]. With nothing chosen, an empty array is written.
    json patterns = json::array();
    for (const PatternSelection& e : chosen) patterns.push_back(json::array({e.patternIdx, e.patternWeight}));
    lines.push_back(
        json{{"choice", {{"stage", stageIdx}, {"seed", seed}, {"draws", draws}, {"patterns", patterns}}}}.dump());
  }
  void RegionStarted(int32_t stage, int32_t numBlocks, int32_t gap) override {
    lines.push_back(json{{"region", {{"stage", stage}, {"length", numBlocks}, {"gap", gap}}}}.dump());
  }
  void ChunkAssigned(int32_t gridX, int32_t gridY, int32_t column, const char* outcome, int32_t patternIdx) override {
    lines.push_back(json{{"chunk",
                          {{"x", gridX}, {"y", gridY}, {"column", column}, {"outcome", outcome},
                           {"pattern", patternIdx}}}}
                        .dump());
  }
};

}  // namespace

bool FieldReport::Run(engine::World& world, const Options& options, std::ostream& out) {
  // A rate of 0 would divide by zero in dt, and with regions below 1 the flight loop would have
  // nothing to do.
  if (options.regions < 1 || options.framesPerSecond < 1) {
    Log::Error("A field report needs at least one region and one frame a second");
    return false;
  }
  GameState* game = FieldFlight::SetUpGame(world);
  if (!game) return false;
  std::shared_ptr<WorldDefinition> def = FieldFlight::LoadWorld(options.world);
  if (!def) return false;
  engine::SceneObject* tmpl = game->mSpawnManagerPrefab.Get();
  WorldSpawnManager* tuning = tmpl ? tmpl->GetComponent<WorldSpawnManager>() : nullptr;
  if (!tuning) {
    Log::Error("scenes/Main has no spawn manager template (GameState.mSpawnManagerPrefab)");
    return false;
  }
  auto observer = std::make_shared<ReportObserver>();
  // Set before StartRun, so the observer is in place for whatever the start itself reports.
  tuning->fieldObserver = observer;
  if (!FieldFlight::StartRun(*game, def, options.seed)) {
    Log::Error("The world " + options.world + " has no craft to fly");
    return false;
  }
  WorldSpawnManager* manager = game->spawnManager();
  Player* craft = game->mPlayer.Get();
  const float dt = 1.0f / static_cast<float>(options.framesPerSecond);
  // nlohmann's json sorts object keys by default, so the printed order is alphabetical, not the
  // order written here.
  out << json{{"tuning",
               {{"world", options.world},
                {"seed", options.seed},
                {"regions", options.regions},
                {"framesPerSecond", options.framesPerSecond},
                {"mBuildingSpawnDistance", manager->mBuildingSpawnDistance},
                {"mDefaultStageTime", manager->mDefaultStageTime},
                {"mDefaultTimeBetweenStages", manager->mDefaultTimeBetweenStages},
                {"maxSpeed", def->playerDef.maxSpeed},
                {"speedIncreasePerRegion", def->playerDef.speedIncreasePerRegion},
                {"absoluteMaxSpeed", craft ? craft->absoluteMaxSpeed : 0.0f}}}}
             .dump()
      << '\n';
  // An hour of game time per region is far more than any region takes: past it, the flight is stuck.
  const int64_t maxFrames = static_cast<int64_t>(options.regions) * 3600 * options.framesPerSecond;
  // With 3 regions at 60 frames a second the limit above is 648000 frames. Its 64-bit cast comes
  // first so that the product is not computed in 32 bits.
  int64_t frames = 0;
  size_t written = 0;
  // The counter written lives outside the lambda, so each call continues where the last one
  // stopped and no line is written twice.
  auto flush = [&] {
    for (; written < observer->lines.size(); ++written) out << observer->lines[written] << '\n';
  };
  while (manager->currentStage < options.regions && frames < maxFrames) {
    world.Step(dt);
    flush();
    ++frames;
    // Fetched again after every step, so the loop never reads a manager that the step replaced.
    // Losing it ends the flight and counts as a failure below.
    manager = game->spawnManager();
    if (!manager) break;
  }
  // Needed when the loop never runs: the lines from the start of the run are still waiting then.
  flush();
  tuning->fieldObserver = nullptr;
  if (!manager || manager->currentStage < options.regions) {
    Log::Error("The flight did not reach region " + std::to_string(options.regions) + " of " + options.world);
    return false;
  }
  return true;
}
