// Writing and reading a large world document: 40 patterns of 1000 objects, 200 object definitions and
// 300 events (about 2.5 MB), with the stand-in records of the XML tests.
#include <benchmark/benchmark.h>

#include "engine/io/xml/Xml.h"
#include "tests/engine/io/xml/XmlTestRecords.h"

namespace {

using namespace xmltest;

// Builds the document for both benchmarks without random numbers, so its content is the same on
// every call. The types are registered first, before any record is written or read.
WorldSave LargeWorld() {
  RegisterTypes();
  WorldSave save;
  World& w = save.worldDef;
  for (int i = 0; i < 200; ++i) {
    ObjectInfo o;
    o.id = "object" + std::to_string(i);
    o.primitiveID = "box";
    o.childrenSpawnInfos.resize(2);
    // The second component runs from 10 to about 83.63.
    o.scale = {15, 10.0f + static_cast<float>(i) * 0.37f, 15};
    w.ObjectDefinitions.push_back(std::move(o));
  }
  for (int i = 0; i < 300; ++i) {
    auto d = std::make_unique<DelayEvent>();
    d->eventID = "delay" + std::to_string(i);
    // Sevenths give mostly fractional values, such as 1 / 7 = 0.142857, so the number text is
    // longer than for whole numbers.
    d->delayTime = static_cast<float>(i) / 7.0f;
    w.gameEvents.rootGroup->events.push_back(std::move(d));
  }
  // Creates the optional list already holding 40 default patterns, which the loop below fills in
  // place.
  w.patterns.mPatterns.emplace(40);
  // Object c takes cell c * 4 and definition c % 200: object 250 gets cell 1000 and definition 50.
  for (Pattern& p : *w.patterns.mPatterns)
    for (int c = 0; c < 1000; ++c) p.spawnObjects.push_back({c * 4, c % 200});
  return save;
}

void BM_XmlWriteWorld(benchmark::State& state) {
  WorldSave save = LargeWorld();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = engine::Xml::Write(save);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_XmlWriteWorld)->Unit(benchmark::kMillisecond);

void BM_XmlReadWorld(benchmark::State& state) {
  std::string text = engine::Xml::Write(LargeWorld());
  for (auto _ : state) {
    // A new target on each pass keeps records from an earlier read out of the result; its
    // construction and destruction are timed too.
    WorldSave back;
    bool ok = engine::Xml::Read(text, back);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_XmlReadWorld)->Unit(benchmark::kMillisecond);

}  // namespace
