// The game's own scenes, ready for runs, over a collision world: fly-throughs of a world at a day seed.
//
//   StartBasic(1234);               // the built-in "Basic", a fresh run at that seed
//   FlyFrames(600);                 // ten seconds at 60 frames a second
#pragma once

#include <memory>

#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "world/SpawnPatternUtils.h"
#include "tests/core/GameFixture.h"
#include "core/Player.h"
#include "diagnostics/FieldFlight.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/WorldDefinition.h"
#include "world/WorldSpawnManager.h"
#include "ui/VantorManager.h"
#include "ui/VantorScreen_GameHud.h"

namespace field_test {

// Remembers every chunk assignment, in order.
struct ChunkLog : FieldObserver {
  struct Entry {
    int32_t x, y, column;
    std::string outcome;
    int32_t pattern;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> chunks;
  std::vector<std::vector<PatternSelection>> choices;
  void ChunkAssigned(int32_t x, int32_t y, int32_t column, const char* outcome, int32_t pattern) override {
    chunks.push_back({x, y, column, outcome, pattern});
  }
  void PatternsChosen(int32_t, int32_t, int32_t, const std::vector<PatternSelection>& chosen) override {
    choices.push_back(chosen);
  }
};

class FieldTest : public core_test::CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    core_test::ResetGameProcess();
    mPhysics = std::make_unique<engine::PhysicsWorld>(mWorld.get());
    engine::LogCapture quiet;
    game = FieldFlight::SetUpGame(*mWorld);
    ASSERT_NE(game, nullptr);
  }
  void TearDown() override {
    {
      engine::LogCapture quiet;
      // The collision world goes before the world it hooks into.
      mPhysics.reset();
      mWorld.reset();
    }
    CoreTest::TearDown();
    core_test::ResetGameProcess();
    Player::ResetProcessState();
  }

  void StartBasic(int32_t seed) {
    engine::LogCapture quiet;
    if (!basic) basic = FieldFlight::LoadWorld("Basic");
    ASSERT_TRUE(basic);
    ASSERT_TRUE(FieldFlight::StartRun(*game, basic, seed));
  }
  void FlyFrames(int n) {
    for (int i = 0; i < n; ++i) mWorld->Step();
  }
  // A world made here: one definition per class, each a thin post with a box collider (never merged, so
  // every pattern object is an object of its own), and no patterns yet.
  std::shared_ptr<WorldDefinition> CodeWorld(int classes) {
    auto w = std::make_shared<WorldDefinition>();
    w->worldName = "Code World";
    w->patterns.mPatterns.emplace();
    for (int k = 0; k < classes; ++k) {
      engine::SceneObject* t = engine::SceneObject::Create("Post" + std::to_string(k) + "_SpawnTemplate");
      t->SetLayer(GameState::LAYER_BUILDINGS);
      t->AddComponent<engine::BoxCollider>()->SetSize({4, 40, 4});
      auto* s = t->AddComponent<SpawnObjectScriptBase>();
      s->SetupSpawnable();
      s->classIdx = k;
      s->complexity = 1;
      t->SetActive(false);
      mWorld->MarkTemplate(t);
      SpawnObjectInfo def;
      def.id = "Post" + std::to_string(k);
      def.templateObject = t;
      def.complexity = 1;
      w->ObjectDefinitions.push_back(std::move(def));
    }
    return w;
  }
  // perRow objects of class cls in each of a pattern's 64 rows, in columns 10, 14, 18...
  static std::vector<std::tuple<int, int, int>> Rows(int perRow, int cls = 0) {
    std::vector<std::tuple<int, int, int>> cells;
    for (int r = 0; r < 64; ++r)
      for (int k = 0; k < perRow; ++k) cells.emplace_back(r, 10 + 4 * k, cls);
    return cells;
  }
  // Cells as (row, column, class).
  static void AddPattern(WorldDefinition& w, const std::vector<std::tuple<int, int, int>>& cells, int minStage = 0,
                         int maxStage = -1, int nextUserInput = -1, float frequency = 1) {
    ChunkSpawnPattern p;
    p.mMinStage = minStage;
    p.mMaxStage = maxStage;
    p.mNextPatternUserInput = nextUserInput;
    p.mStageFrequency = frequency;
    for (const auto& [row, col, cls] : cells)
      SpawnPatternUtils::AddObjectToPattern(p, SpawnPatternUtils::GetSpaceIndex(row, col), cls, "");
    w.patterns.mPatterns->push_back(std::move(p));
    SpawnPatternUtils::CalculatePatternMetadata(w.patterns, w);
  }
  void Start(std::shared_ptr<WorldDefinition> w, int32_t seed, std::shared_ptr<FieldObserver> observer = nullptr) {
    engine::LogCapture quiet;
    if (observer) game->mSpawnManagerPrefab->GetComponent<WorldSpawnManager>()->fieldObserver = observer;
    ASSERT_TRUE(FieldFlight::StartRun(*game, std::move(w), seed));
  }
  // The craft stays where the test puts it.
  void Hold() { craft()->gameObject().GetComponent<StraightFlight>()->SetEnabled(false); }
  void PlaceCraft(float x, float z) {
    engine::Vector3 p = craft()->transform().position();
    craft()->transform().SetPosition({x, p.y, z});
  }
  // The craft flying itself from near the end of the lead-in, hard over, into the first buildings beside the
  // lane.
  void SteerIntoTheField() {
    engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
    craft()->SetEnabled(true);
    PlaceCraft(960 * 2 + 400, 0);
    craft()->OverrideSteering(1);
  }
  // ...until it dies (at most 30 s); whether it did.
  bool CrashIntoTheField() {
    SteerIntoTheField();
    for (int i = 0; i < 60 * 30 && !craft()->Dead(); ++i) FlyFrames(1);
    return craft()->Dead();
  }
  // Forgets the chunks the run start assigned (all of them in its lead-in gap, so empty) and opens the
  // region at once, so the next chunk update assigns patterned chunks around the craft.
  void OpenRegionHere() {
    for (SpawnedChunk& c : *manager()->mChunks) c.spawned = false;
    manager()->currentStageGridProgress = 0;
    manager()->currentStageGridRemaining = 1000;
  }
  // An endless world of one pattern with perRow objects in every row; the craft held at x in chunk row 0,
  // and the spawn distance short of the next column, so only the craft's own chunk (column 4 for an x in
  // it) places rows once the next frame has assigned it.
  void OneChunkDue(int perRow, float x) {
    auto w = CodeWorld(1);
    AddPattern(*w, Rows(perRow));
    w->stageLengthOverride = -1;
    Start(w, 5);
    Hold();
    manager()->mBuildingSpawnDistance = 959;
    OpenRegionHere();
    PlaceCraft(x, 480);
  }
  SpawnedChunk* Slot(int32_t gx, int32_t gy) const {
    const int32_t i = manager()->GetSpawnedChunkForSpace(gx, gy);
    return i < 0 ? nullptr : &(*manager()->mChunks)[static_cast<size_t>(i)];
  }
  size_t PooledCount(int32_t classIdx) const {
    return (*manager()->mBuildingPoolBuckets)[static_cast<size_t>(classIdx)].mPool.size();
  }

  // The menus' scene and the HUD's screen, mounted as the game mounts them; null (with a failure) when a file
  // is missing.
  VantorScreen_GameHud* MountGameHud() {
    engine::LogCapture quiet;
    VantorScreen_GameHud* hud = nullptr;
    EXPECT_GE(mWorld->LoadSceneFile("ui/Menus"), 0);
    EXPECT_GE(mWorld->LoadSceneFile("ui/GameHud"), 0);
    engine::SceneObject* camera = mWorld->Find("VantorCamera");
    engine::Transform* anchor = camera ? camera->transform().Find("RootAnchor") : nullptr;
    for (engine::SceneObject* r : mWorld->roots())
      if (r->name() == "Screen_GameHud") hud = r->GetComponent<VantorScreen_GameHud>();
    EXPECT_TRUE(anchor && hud);
    if (!anchor || !hud) return nullptr;
    hud->transform().SetParent(anchor, false);
    hud->gameObject().SetLayer(anchor->gameObject().layer());
    camera->GetComponent<VantorManager>()->gameHUD = hud;
    return hud;
  }

  WorldSpawnManager* manager() const { return game->spawnManager(); }
  Player* craft() const { return game->mPlayer.Get(); }
  int SlotsInUse() const {
    int n = 0;
    for (const SpawnedChunk& c : *manager()->mChunks) n += c.spawned ? 1 : 0;
    return n;
  }

  std::unique_ptr<engine::PhysicsWorld> mPhysics;
  GameState* game = nullptr;
  std::shared_ptr<WorldDefinition> basic;
};

}  // namespace field_test
