// A craft ready to fly, without the spawn manager's field: what its world set-up will do (copy a ship, set it up for
// the world, start a run) done by hand, over fixture geometry of boxes on the building and ground layers.
// The light level is set directly (there is no sun yet).
#pragma once

#include <memory>
#include <string>

#include "GameFixture.h"
#include "core/Player.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Projector.h"
#include "engine/render/Renderer.h"
#include "world/SpawnObjectScriptBase.h"

namespace core_test {

class CraftTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    mPhysics = std::make_unique<engine::PhysicsWorld>(mWorld.get());
    ReadyForRuns();
    VKAInput::InitializeInput();
    // The camera rig the craft's camera anchor pulls along.
    rig = engine::SceneObject::Create("CameraRig");
    // Ahead of the start point, so that the intro waits a few frames for the craft to pass it.
    rig->transform().SetPosition({30, 10, 0});
    mainCamera->transform().SetParent(&rig->transform(), false);
    game->primaryCameraRoot = &rig->transform();
    game->mCameraStartPos = rig->transform().position();
    game->mCameraStartRot = rig->transform().rotation();
    engine::SceneObject* start = engine::SceneObject::Create("PlayerStartPoint");
    // The field runs along +x: the start point turns the craft's forward (+z) onto it.
    start->transform().SetPositionAndRotation({0, 3.6f, 0}, engine::Quaternion::Euler(0, 90, 0));
    game->mPlayerStartPoint = &start->transform();
    engine::SceneObject* managerObj = engine::SceneObject::Create("WorldSpawnManager");
    manager = managerObj->AddComponent<WorldSpawnManager>();
    // The first region of a run, with no field laid: these tests fly over their own boxes.
    manager->currentStage = 0;
    manager->SetEnabled(false);
    game->SetSpawnManager(manager);
    game->roundStats = std::make_shared<CurrentRoundStats>();
  }
  void TearDown() override {
    mPhysics.reset();
    GameTest::TearDown();
    Player::ResetProcessState();
  }

  // A box collider on a layer, from min to max corner.
  engine::SceneObject* Box(engine::Vector3 min, engine::Vector3 max, int layer = GameState::LAYER_BUILDINGS) {
    engine::SceneObject* o = engine::SceneObject::Create("Box");
    o->SetLayer(layer);
    o->transform().SetPosition((min + max) * 0.5f);
    o->AddComponent<engine::BoxCollider>()->SetSize(max - min);
    return o;
  }
  // Ground far along +x and to both sides, its top at height 0.
  void FlatGround() { Box({-1000, -10, -2000}, {200000, 0, 2000}, GameState::LAYER_GROUND); }

  // The ship as its template in the scene holds it: pivot, model, camera anchor, a capsule controller.
  Player* MakeCraft() {
    engine::SceneObject* ship = engine::SceneObject::Create("Player");
    ship->SetLayer(Player::LAYER_PLAYER);
    ship->AddComponent<engine::CharacterController>();
    engine::SceneObject* pivot = engine::SceneObject::Create("ShipPivot", &ship->transform());
    engine::SceneObject* model = engine::SceneObject::Create("playership", &pivot->transform());
    model->AddComponent<engine::MeshRenderer>();
    engine::SceneObject* camPivot = engine::SceneObject::Create("PlayerCameraPivot", &ship->transform());
    engine::SceneObject* anchor = engine::SceneObject::Create("PlayerCameraRoot", &camPivot->transform());
    Player* p = ship->AddComponent<Player>();
    p->accel = 150;
    p->absoluteMaxSpeed = 1000;
    p->mPowerMeterLevels = {{0.2f, 0.05f}, {0.6f, 0.8f}, {1.0f, 1.0f}};
    p->mShipPivot = &pivot->transform();
    p->mCameraRoot = &anchor->transform();
    p->mGlowMesh = model->GetComponent<engine::MeshRenderer>();
    p->mTurnJets = engine::SceneObject::Create("TurnJets", &pivot->transform());
    return p;
  }

  // What the spawn manager's craft set-up and run start will do; then the intro runs out.
  Player* FlyingCraft(bool skipIntro = true) {
    engine::LogCapture quiet;
    game->worldDef->skipIntro = skipIntro;
    player = MakeCraft();
    manager->mPlayer = player;
    manager->AddRoundCleanupObj(&player->gameObject());
    // The world's record, shared: the craft reads the world's values as they stand.
    const std::shared_ptr<PlayerDefinition> def(game->worldDef, &game->worldDef->playerDef);
    player->InitGameMode(def);
    player->StartRound(game->roundStats, def);
    game->mPlayer = player;
    SetState(GS_Playing);
    if (skipIntro) Frames(3);
    return player;
  }
  void SetState(CurrentGameState s) { game->mCurrentState = s; }
  // A building: a box on the building layer with the buildings' tag, ready for casts.
  engine::SceneObject* Building(engine::Vector3 min, engine::Vector3 max) {
    engine::SceneObject* o = Box(min, max);
    o->SetTag(WorldSpawnManager::TAG_BUILDINGS);
    mPhysics->SyncTransforms();
    return o;
  }
  // A fresh run on the same craft, flown a few frames (a death, a shield or the sunset ends a run).
  void Restart() {
    engine::LogCapture quiet;
    player->StartRound(game->roundStats, player->playerDef);
    SetState(GS_Playing);
    Frames(3);
  }
  float Y() const { return player->transform().position().y; }
  float H0() const { return player->desiredFloatHeight + 0.5f * player->character->height(); }

  std::unique_ptr<engine::PhysicsWorld> mPhysics;
  engine::SceneObject* rig = nullptr;
  WorldSpawnManager* manager = nullptr;
  Player* player = nullptr;
};

}  // namespace core_test
