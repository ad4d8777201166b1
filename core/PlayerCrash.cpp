// The craft against the buildings, and the end of a run: glances that bend and slow the craft, head-on
// crashes that kill it, the death sequence with its camera swing, the steps every end of a run shares, and
// the hand-over to the end-of-run screen. A run ends once, whichever road gets there first (a crash, a
// stall, the sunset or a world's game-over event); the later ones find the end already done.
#include <algorithm>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/MusicGenerator.h"
#include "core/Player.h"
#include "core/SunPivot.h"
#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "progression/Platform.h"
#include "ui/VantorManager.h"
#include "ui/VelkoraHUD.h"
#include "world/GameEventStateManager.h"
#include "world/SpawnObjectInfo.h"
#include "world/WorldSpawnManager.h"

using engine::Log;
using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Time = engine::Time;

namespace {

// Roofs and the ground lie within 40 degrees of flat: landing on them is no collision.
constexpr float kCosFortyDegrees = 0.76604444f;

// Without a clip or a music generator the call does nothing, so callers pass their sounds
// unchecked.
void PlayOnMainCamera(::MusicGenerator* music, const std::shared_ptr<engine::AudioClip>& clip) {
  if (clip && music) music->PlayOneShotFX(clip, ::MusicGenerator::MainCameraSource(), 1);
}

}  // namespace

// Only the prefabs and sounds are visited here. State built up during a run, such as
// spawnedDeathFX, deathScreenshot and roundEndDone, is left out.
void Player::ReflectCrashAndSequences(engine::FieldVisitor& v) {
  engine::Visit(v, "mParticlePrefab", mParticlePrefab);
  engine::Visit(v, "mDeathFXTemplate", mDeathFXTemplate);
  engine::Visit(v, "mDeathEmberFXTemplate", mDeathEmberFXTemplate);
  engine::Visit(v, "Sound_ScrapeBuilding", Sound_ScrapeBuilding);
  engine::Visit(v, "Sound_Crashed", Sound_Crashed);
  engine::Visit(v, "Sound_UseShield", Sound_UseShield);
  engine::Visit(v, "mShieldPortalPrefab", mShieldPortalPrefab);
  engine::Visit(v, "mWarpPortalPrefab", mWarpPortalPrefab);
}

// ---------------------------------------------------------------------------------------------------------
// Contacts

void Player::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  // The dot product with up is the cosine of the surface's tilt: a roof tilted 30 degrees gives
  // 0.87 and is ignored, a slope of 60 degrees gives 0.5 and counts.
  if (Vector3::Dot(hit.normal, Vector3::up()) > kCosFortyDegrees) return;
  if (bDead || enteringPortal || !hit.collider) return;
  engine::SceneObject& other = hit.gameObject();
  if (other.tag() != WorldSpawnManager::TAG_BUILDINGS || Distance() <= 10) return;

  // Several calls below can end the run and take the craft's object away; after each of them
  // StillHere(self) is tested before a member is touched again.
  const engine::Ref<Player> self(this);
  const float now = Time::time();
  const float lastGlance = mLastGlanceTime;
  engine::Transform& t = transform();
  engine::CharacterController* controller = character.Get();
  // The engine reports a contact once the move is done, when the craft may be a frame's flight past the
  // spot: its centre at the touch was the contact point backed off along the normal by the capsule's radius.
  const float radius = controller ? controller->radius() : 0;
  // Subtracting this centre from the contact point leaves the reversed normal, so d becomes the
  // level direction from craft to wall. With normal (-0.8, 0.6, 0) and radius 2, the difference is
  // (1.6, -1.2, 0), which flattens and normalises to (1, 0, 0). Without a controller the radius is
  // 0 and d has no direction.
  const Vector3 centre = hit.point + hit.normal * radius;
  Vector3 d = hit.point - centre;
  d.y = 0;
  d = d.normalized();
  const Vector3 w = mDesiredVelocity.normalized();

  bool crash = false;
  // A dot product over 0.75 means flying within about 41 degrees of straight at the wall. A
  // shallower touch is tested too once contacts pile up: each adds 0.1 to stuckFactor, so from 0
  // the fourth one qualifies unless the factor was lowered in between.
  if (Vector3::Dot(d, w) > 0.75f || stuckFactor > 0.2f) {
    // Only a wall right ahead is a crash: a ray along the nose, and one from higher up for low walls' tops.
    const int mask = 1 << GameState::LAYER_BUILDINGS;
    // Starting 2 units back along world x leaves about 6 of the ray's 8 units ahead of the craft's
    // centre when it flies along +x.
    const Vector3 from = t.position() - Vector3{2, 0, 0};
    const Vector3 forward = t.forward();
    crash = engine::Physics::Raycast(from, forward, nullptr, 8, mask);
    if (!crash) {
      const float h = controller ? controller->height() : 0;
      crash = engine::Physics::Raycast(from + Vector3{0, 0.5f * h, 0}, forward, nullptr, 8, mask);
    }
  }

  // Kept from before the bend, to measure further down how much forward speed the contact cost.
  const Vector3 before = mDesiredVelocity;
  bool glance = true;
  // A crash under bNoDeath or during a shield sequence falls through and is handled as a glance.
  // So is one met with a shield in hand, which also starts the shield sequence.
  if (crash && !bNoDeath && !inShieldSequence) {
    if (NumShieldPowerups() > 0) {
      DoShieldSequence();
      if (!StillHere(self)) return;
    } else {
      GameState* game = GameState::Instance();
      WorldSpawnManager* manager = game ? game->spawnManager() : nullptr;
      const SpawnObjectInfo* def = manager ? manager->GetSpawnableDefFromObj(&other) : nullptr;
      // An obstacle without a definition or a name passes an empty method, for which DeathMessage
      // has its general text.
      Die(def && def->name ? *def->name : std::string());
      if (!StillHere(self)) return;
      PlayOnMainCamera(MusicGenerator(), Sound_Crashed);
      if (VelkoraHUD* hud = VelkoraHUD::Instance()) hud->DoScreenFade(engine::Color::white(), 0, 0, 1.5f);
      glance = false;
    }
  }
  if (glance) {
    // Reflecting a fifth of the velocity off the wall takes 40 % of the speed toward it away.
    const Vector3 v = mDesiredVelocity;
    const Vector3 m = -d;
    const Vector3 reflected = v - m * (2 * Vector3::Dot(v, m));
    // The sum equals v minus 0.4 times its part along the wall's direction. Flying (100, 0, 0)
    // into a wall at 45 degrees, d = (0.71, 0, 0.71), reflects to (0, 0, -100) and blends to (80,
    // 0, -20); head-on, 100 drops to 60.
    mDesiredVelocity = reflected * 0.2f + v * 0.8f;
    // Since d is level, the bend leaves y alone; this caps upward speed the craft already had.
    if (mDesiredVelocity.y > mPowerupJumpImpulse) {
      if (engine::Application::isDevelopmentBuild()) Log::Info("Clamping vertical impusle");
      mDesiredVelocity.y = mPowerupJumpImpulse;
    }
  }

  stuckFactor += 0.1f;
  // Contacts can come every frame, so the statistic, sound, shake, sparks and multiplier drop are
  // held to one round per 0.1 seconds. A skipped contact leaves mLastGlanceTime alone, so a long
  // scrape keeps producing them at that pace.
  if (now - lastGlance < 0.1f || inShieldSequence) return;

  mLastGlanceTime = now;
  CountStat(PlayerStatType::Collisions, 1);
  if (!bDead) PlayOnMainCamera(MusicGenerator(), Sound_ScrapeBuilding);
  if (GameEventStateManager* events = GameEventStateManager::Instance()) {
    events->ExecuteEvent(bDead ? "CameraShakes.Crash" : "CameraShakes.GlanceObstacle", scriptComponent.Get(), -1,
                         true);
    if (!StillHere(self)) return;
  }
  // Only a loss of more than a fifth of the forward speed reaches the sun: 100 bent to 60 does, a
  // shallow brush does not.
  if (mDesiredVelocity.x < 0.8f * before.x) {
    GameState* game = GameState::Instance();
    if (SunPivot* sun = game ? game->sunPivot() : nullptr) sun->GlancedBuilding();
  }
  if (engine::SceneObject* prefab = mParticlePrefab.Get()) {
    // A zero d gives LookRotation nothing to look along, so the sparks then take the craft's own
    // rotation.
    const Quaternion facing = d == Vector3::zero() ? t.rotation() : Quaternion::LookRotation(-d);
    if (engine::SceneObject* sparks = engine::Instantiate(*prefab, hit.point, facing, &t)) {
      sparks->SetActive(true);
      engine::Destroy(sparks, 4);
    }
  }
  StartRoutine("DetermineHitMultiplier", DetermineHitMultiplier());
}

// ---------------------------------------------------------------------------------------------------------
// Death

std::string Player::DeathMessage(const std::string& deathMethod) {
  if (deathMethod.empty()) return "Death: Inevitable, yet unexpected.";
  return "\nMethod of death: \n" + deathMethod;
}

// Setting bDead before the routine starts makes further contacts and calls return early, so the
// first death method is the one kept. The run itself is ended later, by EndRoundCommon inside the
// routine.
void Player::Die(const std::string& deathMethod) {
  CallJournal::Note("Player.Die");
  if (bDead) return;
  deathMethodStr = deathMethod;
  bDead = true;
  StartRoutine("DeathSequence", DeathSequence(DeathMessage(deathMethod)));
}

// The message is taken by value because the routine outlives the string its caller built.
engine::Routine Player::DeathSequence(std::string message) {
  engine::Physics::IgnoreLayerCollision(GameState::LAYER_BUILDINGS, LAYER_PLAYER, true);
  co_await engine::WaitForEndOfFrame{};
  // The direction is kept and only the speed capped: (120, 0, 0) becomes (50, 0, 0).
  // DoDeathSequence fades out what remains.
  if (mDesiredVelocity.magnitude() > 50) mDesiredVelocity = mDesiredVelocity.normalized() * 50;
  if (roundStats) roundStats->lastFrameDistance = 0;
  const engine::Ref<Player> self(this);
  EndRoundCommon(message);
  if (!StillHere(self)) co_return;

  GameState* game = GameState::Instance();
  WorldSpawnManager* manager = game ? game->spawnManager() : nullptr;
  engine::Transform& t = transform();
  // Each effect is also registered for the round's cleanup, so a quick restart removes it even if
  // its own timer is still running.
  auto spawn = [&](engine::SceneObject* tmpl) -> engine::SceneObject* {
    if (!tmpl) return nullptr;
    engine::SceneObject* fx = engine::Instantiate(*tmpl, t.position(), t.rotation());
    if (!fx) return nullptr;
    fx->SetActive(true);
    if (manager) manager->AddRoundCleanupObj(fx);
    return fx;
  };
  if (engine::SceneObject* fx = spawn(mDeathFXTemplate.Get())) {
    spawnedDeathFX = fx;
    engine::Destroy(fx, 10);
  }
  // The embers smoulder on until the run is cleaned up.
  spawn(mDeathEmberFXTemplate.Get());
  // The craft is hidden, not destroyed, because the death camera's routines still run on it.
  SetVisible(false);
  co_await engine::WaitForNextFrame{};
}

// The guard is roundEndDone and not bDead, because Die has already set bDead by the time
// DeathSequence arrives here. It is raised before any other step, so a nested call returns at
// once.
void Player::EndRoundCommon(const std::string& deathMessage) {
  CallJournal::Note("Player.EndRoundCommon");
  if (roundEndDone) return;
  roundEndDone = true;
  const engine::Ref<Player> self(this);
  StopRoutine("BlinkMeter");
  // Needed for ends that did not pass through Die, such as ForceGameOver.
  bDead = true;
  AbandonSequences();
  if (mPowerupBoostTimeLeft > 0) {
    mPowerupBoostTimeLeft = 0;
    EndBooster();
  }
  // The best is recorded first because the end-of-run screen is told whether this score is a new
  // one.
  const bool newHigh = SetHighscoreIfNecessary(this, Score());
  VantorManager* screens = VantorManager::InstanceOrNull();
  CallJournal::Note("VantorScreen_GameOver.NotifyRoundFinished");
  if (VantorScreen_GameOver* over = screens ? screens->screen_GameOver.Get() : nullptr)
    over->NotifyRoundFinished(deathMessage, newHigh);
  DisableJumpPowerup(true);
  DisableShieldPowerup(true);
  GameState* game = GameState::Instance();
  if (game) game->NotifyPlayerDied();
  if (!StillHere(self)) return;
  // The game state is looked up afresh after NotifyPlayerDied instead of trusting the earlier
  // pointer.
  game = GameState::Instance();
  if (::MusicGenerator* music = game ? game->mMusicGenerator.Get() : nullptr) music->PlayerDied();
  if (!GameState::IsVRMode()) LerpCameraFov(mCameraDefaultFOV + 10, 0.8f);
}

// This road skips Die and DeathSequence, so there is no explosion, the craft stays visible and
// deathMethodStr is unchanged.
void Player::ForceGameOver(const std::string& message) { EndRoundCommon(message); }

void Player::EndRound(Player* player) {
  CallJournal::Note("Player.EndRound");
  if (!player) return;
  player->bRacing = false;
  player->bReadyToRestart = false;
  const float started = player->roundStats ? player->roundStats->roundStartTime : Time::time();
  // The cast drops the fraction: 61.9 seconds count as 61. Without round stats the start equals
  // the present time and the result is 0.
  player->latestRoundTime = static_cast<int32_t>(Time::time() - started);
  const int32_t tris = player->LastRoundCoinsCollected();
  if (GameState* game = GameState::Instance()) game->AddTris(tris);
  // The totals must be set before the analytics round is ended, and the last call sends and clears
  // them.
  seam::OstrelAnalytics::SetRoundTotal("RoundTriCount", tris);
  seam::OstrelAnalytics::SetRoundTotal("Score", player->Score());
  seam::OstrelAnalytics::EndRound();
  seam::OstrelAnalytics::SendAndClearRoundTotal();
  player->StartRoutine("DoDeathSequence", player->DoDeathSequence());
  Platform::StoreStats();
}

engine::Routine Player::DoDeathSequence() {
  engine::Transform* rig = mCamera.Get();
  if (GameState::IsVRMode()) {
    StartRoutine("DoGameOverCameraSequence", DoGameOverCameraSequence());
    // In VR the rig jumps once to its viewing place; there is no pivot and no swing.
    if (rig) rig->Translate(Vector3{-80, 45, 0}, engine::Space::World);
    co_return;
  }
  engine::Transform& t = transform();
  engine::SceneObject* pivotObj = engine::SceneObject::Create("DeathSequenceObject");
  deathCameraPivot = pivotObj;
  engine::Transform& pivot = pivotObj->transform();
  pivot.SetPosition(t.position());
  // The pivot sits at the craft's position and follows it, so turning the pivot swings the
  // attached camera around the craft.
  pivot.SetParent(&t, true);
  if (rig) {
    rig->SetParent(&pivot, true);
    Vector3 local = rig->localPosition();
    local.x = -80;
    rig->SetLocalPosition(local);
  }
  // Start and target are world rotations and are written back as such each frame, so a turn of the
  // craft does not disturb the swing.
  const Quaternion start = pivot.rotation();
  const Quaternion target = start * Quaternion::Euler(5, 90, -45);
  constexpr float kSwing = 4;
  float left = kSwing;
  StartRoutine("DoGameOverCameraSequence", DoGameOverCameraSequence());
  // The next run's start can remove the pivot while this loop is still going, so it is looked up
  // through a reference each frame.
  const engine::Ref<engine::SceneObject> pivotRef(pivotObj);
  // The loop outlasts both the swing and the glide. Fading from a speed of 50 to 0.1 takes about
  // 6.2 seconds, longer than the 4 second swing, which is why the progress below is capped at 1.
  while (mDesiredVelocity.sqrMagnitude() > 0.01f || left > 0) {
    co_await engine::WaitForEndOfFrame{};
    const float dt = Time::deltaTime();
    left -= dt;
    const float p = Mathf::SmoothStep(0, 1, std::min((kSwing - left) / kSwing, 1.0f));
    if (engine::SceneObject* o = pivotRef.Get()) o->transform().SetRotation(Quaternion::Slerp(start, target, p));
    mDesiredVelocity *= 1 - dt;
  }
  mDesiredVelocity = Vector3::zero();
}

// It runs beside the swing, so the end screen appears after 1.5 seconds while the camera is still
// moving. Until then bReadyToRestart stays false, as EndRound left it.
engine::Routine Player::DoGameOverCameraSequence() {
  co_await engine::WaitForSeconds{1.5f};
  VantorManager::ActivateCodeEvent("DeathScreen_Activate");
  bReadyToRestart = true;
}

// ---------------------------------------------------------------------------------------------------------
// The death screenshot

void Player::CaptureDeathScreenshot() {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (w <= 0 || h <= 0) {
    Log::Warning("No screen to capture the death from");
    return;
  }
  auto shot = std::make_shared<engine::Texture2D>(w, h);
  shot->SetMipmaps(false);
  shot->ReadPixels({0, 0, w, h}, 0, 0);
  // Colour only: the screen's alpha means nothing in a picture.
  std::vector<engine::Color32> pixels = shot->GetPixels32();
  for (engine::Color32& c : pixels) c.a = 255;
  shot->SetPixels32(pixels);
  shot->Apply();
  // Stored only once complete; a capture that returned early leaves an earlier picture in place.
  deathScreenshot = std::move(shot);
}

void Player::WriteDeathScreenshot() {
  if (!deathScreenshot) {
    Log::Warning("There is no death screenshot to write");
    return;
  }
  const std::vector<uint8_t> png = deathScreenshot->EncodeToPNG();
  // The picture is released before the outcome is known, so a failed encode or write cannot be
  // retried from it.
  deathScreenshot.reset();
  const std::string path = GameState::ENDGAME_SCREENSHOT_PATH();
  if (png.empty()) {
    Log::Error("The death screenshot could not be encoded for " + path);
    return;
  }
  // Building the string from a pair of iterators keeps the zero bytes a PNG contains.
  if (!engine::WriteFileAtomic(path, std::string(png.begin(), png.end())))
    Log::Error("The death screenshot could not be written to " + path);
}

void Player::DiscardDeathScreenshot() { deathScreenshot.reset(); }
