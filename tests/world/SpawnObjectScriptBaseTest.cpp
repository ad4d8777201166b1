// [World][Spawnable] The spawnable base: the recycle broadcast, recycle notifications, the cached parts,
// showing and hiding; the text sign's data and fade; the object destroyed instead of pooled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"
#include "world/DestroyOnRecycle.h"
#include "world/SpawnObjectScriptBase.h"
#include "world/Spawnable3DText.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

namespace {

// Notes each recycle hook it receives, by object name.
class RecordingSpawnable : public SpawnObjectScriptBase {
  ENGINE_COMPONENT(RecordingSpawnable)
  RecordingSpawnable() = default;
  explicit RecordingSpawnable(std::vector<std::string>* log) : journal(log) {}
  RecordingSpawnable(const RecordingSpawnable&) = default;
  // Points to the fixture's list and doesn't own it. It is null after default construction, so an
  // object made without Make must not be recycled.
  std::vector<std::string>* journal = nullptr;
  void RecycledIntoPool() override {
    // Noted before the base does its work, so anything recycled as a result appears after this
    // object in the journal.
    journal->push_back(gameObject().name());
    // The base call must stay: the tests rely on it for the real recycling work, such as stopping
    // routines.
    SpawnObjectScriptBase::RecycledIntoPool();
  }
};

// Gives each test a bare world with a game state and a spawn manager, linked by hand, and a shared
// journal of recycle calls.
class SpawnableTest : public ::testing::Test {
protected:
  void SetUp() override {
    GameState::ResetProcessState();
    world = std::make_unique<engine::World>();
    game = SceneObject::Create("GameState")->AddComponent<GameState>();
    spawner = SceneObject::Create("SpawnManager")->AddComponent<WorldSpawnManager>();
    // One pool, for the class these tests give their objects.
    spawner->mBuildingPoolBuckets = std::make_unique<std::vector<BuildingPool>>(1);
    game->SetSpawnManager(spawner);
  }
  void TearDown() override {
    engine::LogCapture quiet;
    // The world goes first, while the journal its components point to still exists. Left to the
    // destructor, the journal would go before the world, as members are destroyed in reverse
    // order.
    world.reset();
    GameState::ResetProcessState();
  }
  RecordingSpawnable* Make(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? &parent->transform() : nullptr);
    return o->AddComponent<RecordingSpawnable>(&journal);
  }

  std::unique_ptr<engine::World> world;
  GameState* game = nullptr;
  WorldSpawnManager* spawner = nullptr;
  std::vector<std::string> journal;
};

TEST_F(SpawnableTest, RecycleBroadcastReachesTheDeepestPartsFirst) {
  RecordingSpawnable* root = Make("Root");
  RecordingSpawnable* a = Make("A", &root->gameObject());
  RecordingSpawnable* a1 = Make("A1", &a->gameObject());
  RecordingSpawnable* b = Make("B", &root->gameObject());
  // The null entry stands for a part that is gone; the broadcast has to step over it and still
  // reach B.
  root->childSpawnables = {a, nullptr, b};
  a->childSpawnables = {a1};
  root->BroadcastRecycledIntoPool();
  // Each object is noted after its own parts, and siblings go in list order: A1 before A, then B,
  // and Root last.
  EXPECT_EQ(journal, (std::vector<std::string>{"A1", "A", "B", "Root"}));
}

// Five notices go out and one object is recycled. Twice is listed two times, Pooled is already
// recycled, Poolless has no pool, and Unflagged never asked to follow its parent.
TEST_F(SpawnableTest, DependantsAreRecycledOnceAndOnlyWhenTheyShouldBe) {
  LogCapture quiet;
  RecordingSpawnable* parent = Make("Parent");
  RecordingSpawnable* twice = Make("Twice", &parent->gameObject());
  twice->recycleSelfWhenParentRecycled = true;
  twice->classIdx = 0;
  twice->GE_SpawnID = "Drone";
  RecordingSpawnable* pooled = Make("Pooled");
  pooled->recycleSelfWhenParentRecycled = true;
  pooled->classIdx = 0;
  pooled->recycled = true;
  RecordingSpawnable* poolless = Make("Poolless");
  poolless->recycleSelfWhenParentRecycled = true;
  RecordingSpawnable* unflagged = Make("Unflagged");
  unflagged->classIdx = 0;
  for (SpawnObjectScriptBase* s : std::vector<SpawnObjectScriptBase*>{twice, twice, pooled, poolless, unflagged})
    parent->AddNotifyOnRecycle(s);

  parent->BroadcastRecycledIntoPool();
  EXPECT_EQ(journal, (std::vector<std::string>{"Parent", "Twice"})) << "the second notice finds it recycled";
  EXPECT_TRUE(twice->recycled);
  // The flag, the spawn ID and the parent are all cleared, so the object carries nothing of this
  // use into its next one.
  EXPECT_FALSE(twice->recycleSelfWhenParentRecycled);
  EXPECT_TRUE(twice->GE_SpawnID.empty());
  EXPECT_FALSE(twice->gameObject().activeSelf());
  EXPECT_EQ(twice->transform().parent(), nullptr);
  EXPECT_FALSE(poolless->recycled);
  EXPECT_FALSE(unflagged->recycled);
  ASSERT_TRUE(parent->notifyOnRecycleList);
  // The list is emptied but kept, so the parent won't notify the same dependants when it is
  // recycled again.
  EXPECT_TRUE(parent->notifyOnRecycleList->empty());
}

TEST_F(SpawnableTest, RecyclingStopsTheObjectsRoutines) {
  RecordingSpawnable* s = Make("Busy");
  bool resumed = false;
  // The routine reaches its capture through this lambda object, so the lambda needs a name that
  // outlives the routine; a temporary would be gone by the time it resumed.
  auto wait = [&resumed]() -> engine::Routine {
    co_await engine::WaitForNextFrame{};
    resumed = true;
  };
  s->StartRoutine(wait());
  s->RecycledIntoPool();
  // Without the recycling this step would resume the routine and set the flag.
  world->Step();
  EXPECT_FALSE(resumed);
}

TEST_F(SpawnableTest, SetupSpawnableCachesOnce) {
  SceneObject* o = SceneObject::Create("Building");
  o->AddComponent<engine::MeshFilter>();
  o->AddComponent<engine::MeshRenderer>();
  o->AddComponent<engine::BoxCollider>();
  auto* s = o->AddComponent<SpawnObjectScriptBase>();
  EXPECT_FALSE(s->childRenderers);
  s->SetupSpawnable();
  ASSERT_TRUE(s->childRenderers && s->childColliders);
  EXPECT_EQ(s->myTransform.Get(), &o->transform());
  EXPECT_EQ(s->childRenderers->size(), 1u);

  // A part added after the first setup is not picked up by a second call: both lists still hold
  // one entry.
  SceneObject* added = SceneObject::Create("Added", &o->transform());
  added->AddComponent<engine::MeshFilter>();
  added->AddComponent<engine::MeshRenderer>();
  s->SetupSpawnable();
  EXPECT_EQ(s->childRenderers->size(), 1u);
  EXPECT_EQ(s->childColliders->size(), 1u);
}

TEST_F(SpawnableTest, ShowingAndHiding) {
  SceneObject* o = SceneObject::Create("Building");
  o->AddComponent<engine::MeshFilter>();
  auto* renderer = o->AddComponent<engine::MeshRenderer>();
  auto* collider = o->AddComponent<engine::BoxCollider>();
  auto* s = o->AddComponent<SpawnObjectScriptBase>();
  {
    LogCapture log;
    // Before setup there is no renderer list to work through, so the call logs an error and
    // changes nothing.
    s->SetSpawnableActive_Renderers(false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No child renderers array for: Building"));
    EXPECT_TRUE(renderer->enabled());
  }
  s->SetupSpawnable();
  // This switches the object and its cached colliders. Renderers have their own call, so hiding
  // one way doesn't undo the other.
  s->SetSpawnableActive(false);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(collider->enabled());
  EXPECT_TRUE(renderer->enabled()) << "renderers are not touched";
  s->SetSpawnableActive(true);
  EXPECT_TRUE(o->activeSelf());
  EXPECT_TRUE(collider->enabled());
  s->SetSpawnableActive_Renderers(false);
  EXPECT_FALSE(renderer->enabled());
}

TEST_F(SpawnableTest, DestroyOnRecycleIsDestroyedNotPooled) {
  LogCapture quiet;
  SceneObject* o = SceneObject::Create("Burst");
  auto* s = o->AddComponent<DestroyOnRecycle>();
  s->classIdx = 0;
  EXPECT_TRUE(s->IsDynamic());
  // The raw pointers dangle once the object is destroyed; the handle turns false instead, which
  // makes the check possible.
  engine::Ref<SceneObject> handle(o);
  spawner->RecycleBuildingIntoBucket(s, 0, true, false);
  EXPECT_FALSE(handle);
}

// A sign with its two text meshes, as the asset library's "Text3D" base object is made.
class TextSignTest : public SpawnableTest {
protected:
  void SetUp() override {
    // The base setup comes first because it creates the world that these objects are made in.
    SpawnableTest::SetUp();
    SceneObject* o = SceneObject::Create("Sign");
    sign = o->AddComponent<Spawnable3DText>();
    header = SceneObject::Create("Header", &o->transform())->AddComponent<engine::TextMesh>();
    subtext = SceneObject::Create("Subtext", &o->transform())->AddComponent<engine::TextMesh>();
    header->SetText("before");
    // Set before the sign receives its data, since this is the colour the fade has to end on.
    header->SetColor({1, 0.5f, 0.3f, 1});
    sign->headerMesh = header;
    sign->subtextMesh = subtext;
    info.titleText = "WELCOME";
    info.subtitleText = "to the city";
  }
  Spawnable3DText* sign = nullptr;
  engine::TextMesh* header = nullptr;
  engine::TextMesh* subtext = nullptr;
  SpawnableTextInfo info;
};

TEST_F(TextSignTest, FadeInLandsExactlyOnTheAuthoredColour) {
  game->mCurrentState = GS_Playing;
  sign->SetPrimitiveData(&info);
  EXPECT_EQ(header->text(), "WELCOME");
  EXPECT_EQ(subtext->text(), "to the city");
  // The fade ends on a colour stored in bytes. 0.5 * 255 = 127.5 is no whole number, so the
  // expected colour takes the same round trip; comparing with the plain 0.5 would fail.
  const engine::Color target = engine::Color32::FromColor({1, 0.5f, 0.3f, 1}).ToColor();
  world->Step();
  EXPECT_GT(header->color().a, 0);
  EXPECT_LT(header->color().a, 1);
  // With the step above this makes 71 frames, by which time the fade has finished.
  for (int i = 0; i < 70; ++i) world->Step();
  EXPECT_EQ(header->color(), target);
  // The subtext was given no colour of its own in this test, yet it ends on the header's.
  EXPECT_EQ(subtext->color(), target);
}

TEST_F(TextSignTest, OutsideARunTheSignKeepsItsText) {
  game->mCurrentState = GS_LaunchScreen;
  sign->SetPrimitiveData(&info);
  sign->OnSpawnedInWorld();
  EXPECT_EQ(header->text(), "before");
  // The colour is still the exact authored one, without the rounding to bytes, so no fade has
  // touched it.
  EXPECT_EQ(header->color(), engine::Color(1, 0.5f, 0.3f, 1));
}

TEST_F(TextSignTest, MissingMeshesAreLoggedEachFrame) {
  game->mCurrentState = GS_Playing;
  // One missing mesh is enough to cause the error, even though the header is still there.
  sign->subtextMesh = nullptr;
  LogCapture log;
  sign->SetPrimitiveData(&info);
  world->Step();
  EXPECT_GE(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Spawnable3DText had null headerMesh or subtextMesh! WELCOME"));
}

TEST_F(TextSignTest, DataOfAnotherKindLeavesNoTextAndDefaultsComeBack) {
  SpawnObjectSerializedInfo other;
  // Data of the base type is not text data, so the sign ends up with none; asking for its data
  // then yields a new object with the default texts.
  sign->SetPrimitiveData(&other);
  EXPECT_EQ(sign->textInfo, nullptr);
  auto fresh = std::dynamic_pointer_cast<SpawnableTextInfo>(sign->GetPrimitiveData());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->titleText, "HEADER TEXT");
  EXPECT_EQ(fresh->subtitleText, "");
}

}  // namespace
