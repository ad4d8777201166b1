// World files: writing and reading a world of 40 patterns with 600 objects each (24,000 objects), as a
// document in memory and as a user-world file with its backups.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "engine/io/Log.h"
#include "world/GE_Spawn.h"
#include "world/SpawnPatternUtils.h"
#include "world/WorldSaveLoad.h"

namespace {

WorldSaveData MakeWorld(int patterns, int objectsPerPattern) {
  WorldSaveData data;
  data.worldDef = std::make_unique<WorldDefinition>();
  WorldDefinition& w = *data.worldDef;
  for (int i = 0; i < 20; ++i) {
    SpawnObjectInfo& def = w.ObjectDefinitions.emplace_back();
    def.id = "Building" + std::to_string(i);
    def.primitiveID = "Cube";
    def.scale = Vector3Serialized(1, 1.5f + static_cast<float>(i) * 0.25f, 1);
  }
  for (int i = 0; i < 10; ++i) {
    auto spawn = std::make_unique<GE_Spawn>();
    spawn->eventID = "Spawn" + std::to_string(i);
    spawn->spawnObjRef.objectID = "Building" + std::to_string(i);
    w.gameEvents.rootGroup->events.push_back(std::move(spawn));
  }
  std::mt19937 rng(1234);
  w.patterns.mPatterns.emplace();
  for (int p = 0; p < patterns; ++p) {
    ChunkSpawnPattern& pattern = w.patterns.mPatterns->emplace_back();
    pattern.mStageFrequency = 0.5f + static_cast<float>(p % 4);
    // One object per cell, as the editor paints them.
    std::vector<int32_t> cells(ChunkSpawnPattern::SPAWNPATTERN_COUNT);
    for (int32_t c = 0; c < ChunkSpawnPattern::SPAWNPATTERN_COUNT; ++c) cells[static_cast<size_t>(c)] = c;
    std::shuffle(cells.begin(), cells.end(), rng);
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
  state.counters["bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_WriteWorldDocument)->Unit(benchmark::kMillisecond);

void BM_ReadWorldDocument(benchmark::State& state) {
  WorldSaveData data = MakeWorld(40, 600);
  std::string doc;
  WorldSaveLoad::WriteXMLToStream(data, doc);
  for (auto _ : state) {
    auto read = WorldSaveLoad::ParseXMLFromStream(doc);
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
  if (!::mkdtemp(tmpl.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  WorldSaveLoad::SetUserDefaultWorldDir(tmpl);
  WorldSaveData data = MakeWorld(40, 600);
  WorldSaveLoad::SaveToFile("Bench", tmpl, data);
  {
    engine::LogCapture quiet;
    for (auto _ : state) {
      if (!WorldSaveLoad::SaveToFile("Bench", tmpl, data)) state.SkipWithError("save failed");
      auto read = WorldSaveLoad::LoadFromFile("Bench", false, tmpl, false);
      benchmark::DoNotOptimize(read.get());
    }
  }
  WorldSaveLoad::SetUserDefaultWorldDir("");
  std::error_code ec;
  fs::remove_all(tmpl, ec);
}
BENCHMARK(BM_SaveAndLoadUserWorldFile)->Unit(benchmark::kMillisecond);

}  // namespace
