// World files: writing and reading a world of 40 patterns with 600 objects each (24,000 objects), as a
// document in memory and as a user-world file with its backups; completing that world's load into templates,
// and copying one of its merged pattern templates into the scene beside the unmerged objects it replaces.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "world/GE_Spawn.h"
#include "world/GameEventAssetLibrary.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/SpawnPatternUtils.h"
#include "world/WorldSaveLoad.h"

namespace {

// Builds the same input for all benchmarks below: 20 definitions, 10 spawn events, and the
// requested patterns. The generator has a fixed seed, so repeated calls in one build give equal
// worlds and timings stay comparable. objectsPerPattern must not exceed SPAWNPATTERN_COUNT,
// because the shuffled cells are indexed without a check.
WorldSaveData MakeWorld(int patterns, int objectsPerPattern) {
  WorldSaveData data;
  data.worldDef = std::make_unique<WorldDefinition>();
  WorldDefinition& w = *data.worldDef;
  for (int i = 0; i < 20; ++i) {
    SpawnObjectInfo& def = w.ObjectDefinitions.emplace_back();
    def.id = "Building" + std::to_string(i);
    def.primitiveID = "Cube";
    // Heights rise from 1.5 to 6.25 in steps of 0.25, so no two definitions share a scale.
    def.scale = Vector3Serialized(1, 1.5f + static_cast<float>(i) * 0.25f, 1);
  }
  for (int i = 0; i < 10; ++i) {
    auto spawn = std::make_unique<GE_Spawn>();
    spawn->eventID = "Spawn" + std::to_string(i);
    // Events refer to definitions by their text id, so this must match the names built above; the
    // ten events use Building0 to Building9.
    spawn->spawnObjRef.objectID = "Building" + std::to_string(i);
    w.gameEvents.rootGroup->events.push_back(std::move(spawn));
  }
  std::mt19937 rng(1234);
  // mPatterns is an optional list and has to be given a value before patterns can be appended
  // through it.
  w.patterns.mPatterns.emplace();
  for (int p = 0; p < patterns; ++p) {
    ChunkSpawnPattern& pattern = w.patterns.mPatterns->emplace_back();
    // Cycles through 0.5, 1.5, 2.5 and 3.5; pattern 5, for example, gets 1.5.
    pattern.mStageFrequency = 0.5f + static_cast<float>(p % 4);
    // One object per cell, as the editor paints them.
    std::vector<int32_t> cells(ChunkSpawnPattern::SPAWNPATTERN_COUNT);
    for (int32_t c = 0; c < ChunkSpawnPattern::SPAWNPATTERN_COUNT; ++c) cells[static_cast<size_t>(c)] = c;
    // Shuffling the full list of cells and taking its first entries gives random positions with no
    // cell used twice. Independent random draws could put two objects in one cell.
    std::shuffle(cells.begin(), cells.end(), rng);
    // Each object's definition index is drawn modulo 20, which has to stay in step with the number
    // of definitions made above.
    for (int o = 0; o < objectsPerPattern; ++o)
      SpawnPatternUtils::AddObjectToPattern(pattern, cells[static_cast<size_t>(o)], static_cast<int32_t>(rng() % 20),
                                            "");
  }
  return data;
}

void BM_WriteWorldDocument(benchmark::State& state) {
  WorldSaveData data = MakeWorld(40, 600);
  std::string doc;
  for (auto _ : state) {
    WorldSaveLoad::WriteXMLToStream(data, doc);
    benchmark::DoNotOptimize(doc.data());
  }
  // Uses the size left by the last pass, multiplied by the number of passes, to report throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
  state.counters["bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_WriteWorldDocument)->Unit(benchmark::kMillisecond);

void BM_ReadWorldDocument(benchmark::State& state) {
  WorldSaveData data = MakeWorld(40, 600);
  std::string doc;
  // The document is written once, outside the loop, so only parsing is timed.
  WorldSaveLoad::WriteXMLToStream(data, doc);
  for (auto _ : state) {
    auto read = WorldSaveLoad::ParseXMLFromStream(doc);
    // A null result and a wrong pattern count both report failure. The 40 must equal the count
    // passed to MakeWorld above.
    if (!read || read->worldDef->patterns.mPatterns->size() != 40) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(read.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ReadWorldDocument)->Unit(benchmark::kMillisecond);

// The whole save: two backup copies, the document and an atomic replace with its fsyncs.
void BM_SaveAndLoadUserWorldFile(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "sunward-bench-world-XXXXXX").string();
  // mkdtemp replaces the trailing X characters in place, so from here on tmpl holds the path of
  // the created folder.
  if (!::mkdtemp(tmpl.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  WorldSaveLoad::SetUserDefaultWorldDir(tmpl);
  WorldSaveData data = MakeWorld(40, 600);
  // This untimed save puts a file in place first, so the first timed save also meets an existing
  // one.
  WorldSaveLoad::SaveToFile("Bench", tmpl, data);
  {
    engine::LogCapture quiet;
    for (auto _ : state) {
      if (!WorldSaveLoad::SaveToFile("Bench", tmpl, data)) state.SkipWithError("save failed");
      auto read = WorldSaveLoad::LoadFromFile("Bench", false, tmpl, false);
      benchmark::DoNotOptimize(read.get());
    }
  }
  // The directory setting is global to the process, so it is cleared before the folder it names is
  // removed.
  WorldSaveLoad::SetUserDefaultWorldDir("");
  std::error_code ec;
  // The overload with an error code reports a failed removal through ec instead of throwing, and
  // the result is ignored.
  fs::remove_all(tmpl, ec);
}
BENCHMARK(BM_SaveAndLoadUserWorldFile)->Unit(benchmark::kMillisecond);

// A running game's scene: the shipped asset library and a controller that holds it.
struct GameScene {
  engine::World world;
  GameScene() {
    // The scene has to be loaded before the search below, which looks for the asset library in it.
    world.LoadScene("AssetLibrary");
    auto* game = engine::SceneObject::Create("GameState")->AddComponent<GameState>();
    game->mAssetLibrary = world.FindObjectOfType<GameEventAssetLibrary>();
  }
};

// Counts the mesh renderers in an object's tree; BM_CopyPatternTemplate sums these into its draws
// counter.
size_t MeshRenderers(const engine::SceneObject& o) {
  std::vector<engine::MeshRenderer*> r;
  o.GetComponentsInChildren(r, true);
  return r.size();
}

void BM_LoadCompletion(benchmark::State& state) {
  engine::LogCapture quiet;
  GameScene scene;
  size_t definitions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Completing a load changes the definitions, so each pass needs a newly made world. Making it
    // is kept off the clock.
    WorldSaveData data = MakeWorld(40, 600);
    state.ResumeTiming();
    WorldSaveLoad::PostLoadWorldDef(*data.worldDef, false);
    state.PauseTiming();
    // Read before Cleanup, while the completed definitions are still in place.
    definitions = data.worldDef->ObjectDefinitions.size();
    data.worldDef->Cleanup();
    scene.world.Step();
    // The next pass pauses the clock again at once, so only PostLoadWorldDef lies in the timed
    // stretch.
    state.ResumeTiming();
  }
  state.counters["definitions"] = static_cast<double>(definitions);
}
BENCHMARK(BM_LoadCompletion)->Unit(benchmark::kMillisecond);

// One pattern's static objects arriving as one copy, and what they would be as separate copies.
void BM_CopyPatternTemplate(benchmark::State& state) {
  const bool merged = state.range(0) == 1;
  engine::LogCapture quiet;
  GameScene scene;
  WorldSaveData data = MakeWorld(40, 600);
  // A copy taken before the load is completed, so the separate-copies case works from the objects
  // as MakeWorld placed them.
  const std::vector<WorldObj> authored = data.worldDef->patterns.mPatterns->at(0).spawnObjects;
  WorldSaveLoad::PostLoadWorldDef(*data.worldDef, false);
  WorldDefinition& w = *data.worldDef;
  // MakeWorld fills indices 0 to 19, so index 20 is the first definition appended while completing
  // the load. Changing the number of definitions in MakeWorld means changing this index too.
  const engine::SceneObject* patternTemplate = w.ObjectDefinitions[20].templateObject.Get();
  size_t draws = 0;
  std::vector<engine::SceneObject*> made;
  for (auto _ : state) {
    made.clear();
    // Reset on each pass, so the counter reports the renderers of one pass and not a running
    // total.
    draws = 0;
    if (merged) {
      engine::SceneObject* copy =
          engine::Instantiate(*patternTemplate, {7.5f, 0, 7.5f}, engine::Quaternion::identity());
      copy->GetComponent<SpawnObjectScriptBase>()->SetSpawnableActive(true);
      made.push_back(copy);
    } else {
      for (const WorldObj& o : authored) {
        // classIdx is a position in ObjectDefinitions. It lies in 0 to 19 here, so it picks one of
        // the single-object templates.
        const engine::SceneObject* t = w.ObjectDefinitions[static_cast<size_t>(o.classIdx)].templateObject.Get();
        engine::SceneObject* copy =
            engine::Instantiate(*t, SpawnPatternUtils::GetWorldPosition(o.gridIdx, {}), engine::Quaternion::identity());
        copy->GetComponent<SpawnObjectScriptBase>()->SetSpawnableActive(true);
        made.push_back(copy);
      }
    }
    // Counting and destroying the copies is not part of the measured cost. It also empties the
    // scene of them, so copies do not pile up from pass to pass.
    state.PauseTiming();
    for (engine::SceneObject* m : made) {
      draws += MeshRenderers(*m);
      engine::DestroyImmediate(m);
    }
    scene.world.Step();
    state.ResumeTiming();
  }
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["objects"] = static_cast<double>(authored.size());
}
BENCHMARK(BM_CopyPatternTemplate)->Arg(1)->Arg(0)->ArgName("merged")->Unit(benchmark::kMicrosecond);

}  // namespace
