// The craft's three timed sequences: the shield, which spends a held shield to lift the craft out of a crash
// to a free spot above the buildings; the region warp, which carries it past the end of its region; and the
// short squeeze of the camera after a pain object. While the shield or the warp runs it owns the craft: the
// flight stands still, the craft is hidden and its controller detects nothing. A run that ends meanwhile
// stops them (EndRoundCommon).
#include <algorithm>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/MusicGenerator.h"
#include "core/Player.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "ui/VelkoraHUD.h"
#include "world/WorldSpawnManager.h"

using engine::Log;
using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Time = engine::Time;

namespace {

// A copy of an effect template, live for that many seconds.
engine::SceneObject* SpawnEffect(engine::SceneObject* tmpl, Vector3 at, Quaternion rotation, float seconds) {
  if (!tmpl) return nullptr;
  engine::SceneObject* fx = engine::Instantiate(*tmpl, at, rotation);
  if (!fx) return nullptr;
  fx->SetActive(true);
  engine::Destroy(fx, seconds);
  return fx;
}

}  // namespace

void Player::DoShieldSequence() {
  CallJournal::Note("Player.DoShieldSequence");
  StartRoutine("DoShieldEvent", DoShieldEvent());
}
void Player::DoWarpSequence() { StartRoutine("DoRegionWarp", DoRegionWarp()); }
void Player::DoPainEffect() { StartRoutine("DoPainEffect", DoPainEffectRoutine()); }

void Player::AbandonSequences() {
  if (!inShieldSequence && !inWarpSequence) return;
  StopRoutine("DoShieldEvent");
  StopRoutine("DoRegionWarp");
  inShieldSequence = false;
  inWarpSequence = false;
  if (engine::CharacterController* c = character.Get()) c->SetDetectCollisions(true);
  // The camera may ride on a sequence's pivot, which is about to go; the death camera takes it from here.
  if (engine::Transform* rig = mCamera.Get()) rig->SetParent(nullptr, true);
}

Vector3 Player::FindShieldSpot(Vector3 from, Vector3 forward) {
  const int buildings = 1 << GameState::LAYER_BUILDINGS;
  // The hidden craft under the test point is no obstacle to itself.
  const int everything = engine::kDefaultRaycastLayers & ~(1 << LAYER_PLAYER);
  Vector3 p = from;
  float step = 30;
  for (int i = 0; i < kShieldSpotTries; ++i) {
    p += Vector3{0, step, 0};
    const bool blocked = engine::Physics::Linecast(p - forward * 25, p + forward * 225, nullptr, buildings) ||
                         engine::Physics::SphereCast(p, 30, forward, nullptr, Mathf::Infinity, everything);
    if (!blocked) return p;
    step += 30;
  }
  Log::Warning("The shield found no free spot above the craft; it comes back where it was");
  return from;
}

engine::Routine Player::DoShieldEvent() {
  if (::MusicGenerator* music = MusicGenerator(); music && Sound_UseShield)
    music->PlayOneShotFX(Sound_UseShield, ::MusicGenerator::MainCameraSource(), 1);
  CountStat(PlayerStatType::ShieldsUsed, 1);
  inShieldSequence = true;
  mDesiredVelocity = Vector3::zero();
  if (engine::CharacterController* c = character.Get()) c->SetDetectCollisions(false);
  SetNumShieldPowerups(NumShieldPowerups() - 1);
  if (NumShieldPowerups() <= 0) DisableShieldPowerup(true);
  UpdateHUD_Shields();
  SetVisible(false);
  engine::Transform& t = transform();
  SpawnEffect(mShieldPortalPrefab.Get(), t.position(), t.rotation(), 5);

  Vector3 shipPos = t.position();
  if (engine::Transform* rig = mCamera.Get()) rig->SetParent(nullptr, true);
  const Vector3 camStart = mCamera ? mCamera->position() : shipPos;
  const Vector3 camTarget = camStart + Vector3{-30, 37, 50};
  const bool vr = GameState::IsVRMode();
  if (vr) {
    if (engine::Transform* rig = mCamera.Get()) {
      rig->Translate(Vector3{-50, 40, 0}, engine::Space::World);
      rig->SetRotation(t.rotation());
    }
    co_await engine::WaitForSeconds{1.0f};
  } else {
    // The camera swings out and up, watching the spot where the craft vanished.
    float lerp = 0;
    while (lerp < 1) {
      t.SetPosition(shipPos);
      if (engine::Transform* rig = mCamera.Get()) {
        rig->SetPosition(Vector3::Lerp(camStart, camTarget, lerp));
        rig->LookAt(shipPos);
      }
      co_await engine::WaitForEndOfFrame{};
      lerp += Time::deltaTime() / 1.5f;
    }
  }
  co_await engine::WaitForSeconds{0.25f};
  if (engine::Transform* rig = mCamera.Get()) rig->SetPosition(camTarget);
  co_await engine::WaitForEndOfFrame{};

  const Vector3 spot = FindShieldSpot(t.position(), t.forward());
  const Vector3 moveStart = shipPos;
  shipPos = spot;
  t.SetPosition(spot);
  SpawnEffect(mShieldPortalPrefab.Get(), spot, t.rotation(), 5);

  if (vr) {
    if (engine::Transform* rig = mCamera.Get()) rig->SetPositionAndRotation(spot + Vector3{-50, 0, 0}, t.rotation());
  } else {
    constexpr float kMoveUpTime = 2;
    engine::SceneObject* pivotObj = engine::SceneObject::Create("ShieldEffect");
    pivotObj->transform().SetPosition(moveStart);
    engine::Destroy(pivotObj, kMoveUpTime + 2);
    const engine::Ref<engine::SceneObject> pivot(pivotObj);
    if (engine::Transform* rig = mCamera.Get()) rig->SetParent(&pivotObj->transform(), true);
    const Quaternion start = pivotObj->transform().rotation();
    const Quaternion target = start * Quaternion::AngleAxis(-90, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right());
    // The camera rides up with the craft to its new spot, eased at both ends.
    const float total = 1;
    float time = total;
    while (time > 0) {
      time -= Time::deltaTime();
      const float q = Mathf::SmoothStep(0, 1, (total - time) / total);
      if (engine::SceneObject* o = pivot.Get()) {
        o->transform().SetRotation(Quaternion::Slerp(start, target, q));
        o->transform().SetPosition(Vector3::Lerp(moveStart, spot, q));
      }
      co_await engine::WaitForEndOfFrame{};
    }
  }
  co_await engine::WaitForSeconds{1.0f};

  if (engine::Transform* rig = mCamera.Get()) rig->SetParent(nullptr, true);
  StartRoutine(DoCameraSlideToPlayer(vr ? 0.01f : 0.75f));
  if (engine::CharacterController* c = character.Get()) c->SetDetectCollisions(true);
  // Full cap speed and a slight climb from the free spot; gravity brings it back to its hover height.
  mDesiredVelocity.x = CurrentMaxSpeed();
  mDesiredVelocity.y = 0.1f * mDesiredVelocity.x;
  SetVisible(true);
  inShieldSequence = false;
}

engine::Routine Player::DoRegionWarp() {
  inWarpSequence = true;
  CountStat(PlayerStatType::WarpsUsed, 1);
  mDesiredVelocity = Vector3::zero();
  if (engine::CharacterController* c = character.Get()) c->SetDetectCollisions(false);
  SetVisible(false);
  engine::Transform& t = transform();
  engine::Transform* rig0 = mCamera.Get();
  const Vector3 camLocalPos = rig0 ? rig0->localPosition() : Vector3{};
  const Quaternion camLocalRot = rig0 ? rig0->localRotation() : Quaternion::identity();
  const Vector3 camStart = rig0 ? rig0->position() : t.position();
  const Vector3 camTarget = camStart + Vector3{0, 20, 0} - t.forward() * 50;
  const Quaternion camStartRot = rig0 ? rig0->rotation() : Quaternion::identity();
  Vector3 shipPos = t.position();
  const bool vr = GameState::IsVRMode();

  if (vr) {
    co_await engine::WaitForSeconds{1.0f};
  } else {
    // The camera pulls back and up, turning to keep the vanished craft in view.
    float lerp = 0;
    while (lerp < 1) {
      if (engine::Transform* rig = mCamera.Get()) {
        const Vector3 toCraft = t.position() - rig->position();
        const Quaternion look = toCraft == Vector3::zero() ? rig->rotation() : Quaternion::LookRotation(toCraft);
        rig->SetRotation(Quaternion::Slerp(camStartRot, look, lerp));
        rig->SetPosition(Vector3::Lerp(camStart, camTarget, lerp));
      }
      co_await engine::WaitForEndOfFrame{};
      lerp += Time::deltaTime();
    }
  }

  if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->DoScreenFade(engine::Color::white(), 1, 1, 1);
  t.SetPosition(shipPos);
  co_await engine::WaitForSeconds{1.0f};

  GameState* game = GameState::Instance();
  WorldSpawnManager* manager = game ? game->spawnManager() : nullptr;
  if (manager)
    manager->WarpPlayerThroughRegion();
  else
    Log::Warning("No spawn manager to carry the craft through its region");
  if (engine::SceneObject* portal = SpawnEffect(mWarpPortalPrefab.Get(), t.position(), Quaternion::identity(), 5))
    if (engine::Collider* collider = portal->GetComponent<engine::Collider>()) collider->SetEnabled(false);
  shipPos = t.position();

  engine::SceneObject* pivotObj = engine::SceneObject::Create("RegionWarp");
  // Left in place until the run is cleaned up; the camera slide takes the camera off it.
  if (manager) manager->AddRoundCleanupObj(pivotObj);
  pivotObj->transform().SetPosition(shipPos);
  if (engine::Transform* rig = mCamera.Get()) rig->SetParent(&pivotObj->transform(), true);
  const engine::Ref<engine::SceneObject> pivot(pivotObj);
  if (vr) {
    co_await engine::WaitForSeconds{1.0f};
  } else {
    const Quaternion start = pivotObj->transform().rotation();
    const Quaternion target = start * Quaternion::AngleAxis(30, Vector3::up()) * Quaternion::AngleAxis(10, Vector3::right());
    float lerp = 0;
    while (lerp < 1) {
      t.SetPosition(shipPos);
      const float q = Mathf::SmoothStep(0, 1, lerp);
      if (engine::SceneObject* o = pivot.Get()) o->transform().SetRotation(Quaternion::Slerp(start, target, q));
      co_await engine::WaitForEndOfFrame{};
      lerp += Time::deltaTime();
    }
  }
  co_await engine::WaitForSeconds{0.5f};

  StartRoutine(DoCameraSlideToPlayer(vr ? 0.01f : 1.0f));
  if (engine::Transform* rig = mCamera.Get()) {
    rig->SetLocalRotation(camLocalRot);
    rig->SetLocalPosition(camLocalPos);
  }
  mDesiredVelocity.x = CurrentMaxSpeed();
  if (engine::CharacterController* c = character.Get()) c->SetDetectCollisions(true);
  SetVisible(true);
  inWarpSequence = false;
}

engine::Routine Player::DoPainEffectRoutine() {
  if (GameState::IsVRMode()) co_return;
  engine::Camera* cam = MainCamera();
  if (!cam) co_return;
  const float f = cam->fieldOfView();
  LerpCameraFov(f - 5, 0.1f);
  co_await engine::WaitForSeconds{0.5f};
  LerpCameraFov(f, 0.5f);
}
