/*
 * Drives the day of a round by turning a pivot whose z angle says how far the sun has sunk. Init
 * finds the scene objects and keeps their starting values, and ResetRound brings in a world and
 * its start angle. After that Update, on every second frame, ages the light overrides, tests
 * whether the sun is hidden, colours the ambient light, sun, sky and fog, and finally turns the
 * pivot. The angle lives in the transform alone, so colours, sunset test and music all read the
 * same value. Colours start from the world's values each step and are then blended through the
 * override stack.
 */
#include "core/SunPivot.h"

#include <algorithm>
#include <cmath>

#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/MusicGenerator.h"
#include "core/Player.h"
#include "engine/input/Input.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "ui/ScreenFadeManager.h"
#include "ui/VelkoraHUD.h"
#include "world/WorldDefinition.h"

using engine::Color;
using engine::Log;
using engine::SceneObject;
using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Time = engine::Time;

// So that the game's scene can carry the sun's template.
ENGINE_REGISTER_COMPONENT(SunPivot)

namespace {

GameState* Game() { return GameState::Instance(); }

// Without a game the state counts as uninitialised, so checks for play or edit mode fail without a
// null test at the caller.
CurrentGameState State() {
  GameState* g = Game();
  return g ? g->CurrentState() : GS_Unititialized;
}

// The world of the run under way (the editor's test run included); the shadow switch is read from it.
const WorldDefinition* RunningWorld() {
  GameState* g = Game();
  return g ? g->worldDef.get() : nullptr;
}

// Prefers the camera the game has chosen and falls back to the engine's main one; the answer may
// be null.
engine::SceneObject* PrimaryCamera() {
  GameState* g = Game();
  if (SceneObject* cam = g ? g->primaryCamera.Get() : nullptr) return cam;
  engine::Camera* main = engine::Camera::main();
  return main ? &main->gameObject() : nullptr;
}

void PlayNudgeSound(const std::shared_ptr<engine::AudioClip>& clip) {
  if (!clip) return;
  GameState* g = Game();
  if (MusicGenerator* music = g ? g->mMusicGenerator.Get() : nullptr) music->PlayOneShotFX(clip, MusicGenerator::MainCameraSource(), 1);
}

}  // namespace

// The mBeginRotation visited here holds only until ResetTime runs with a world, which overwrites
// it.
void SunPivot::Reflect(engine::FieldVisitor& v) {
  Component::Reflect(v);
  engine::Visit(v, "mBeginRotation", mBeginRotation);
  engine::Visit(v, "mSun", mSun);
  engine::Visit(v, "mLineRendererStretchScale", mLineRendererStretchScale);
  engine::Visit(v, "SunsetScaleFactor", SunsetScaleFactor);
  engine::Visit(v, "sunDropAudio", sunDropAudio);
  engine::Visit(v, "sunRiseAudio", sunRiseAudio);
}

// ---------------------------------------------------------------------------------------------------------
// The clock

void SunPivot::Init() {
  // The first step counts from here, not from the program's start: a fade begun during the load sequence
  // would otherwise be over in its first step.
  lastUpdateTime = Time::time();
  // Our own copy, so that tinting the sky never touches the scene's material.
  if (const std::shared_ptr<engine::Material>& sky = engine::RenderSettings::skybox()) {
    defaultSkyboxMat = std::make_shared<engine::Material>(*sky);
    engine::RenderSettings::SetSkybox(defaultSkyboxMat);
  }
  SceneObject* lightObj = SceneObject::FindWithTag("sunlight");
  mSunLight = lightObj ? lightObj->GetComponent<engine::Light>() : nullptr;
  if (!mSunLight) Log::Error("sunlight object doesn't have an actual light on it!");
  // Kept as the fixed base for the sunlight overrides. Blending from the light's present colour
  // instead would pile one step's tint on the next.
  if (engine::Light* l = mSunLight.Get()) defaultSunlightColor = l->color();
  if (SceneObject* o = SceneObject::Find("Horizon")) mHorizonObj = o->GetComponent<engine::MeshRenderer>();
  if (SceneObject* o = SceneObject::Find("SunsetGlow")) mSunsetSheetObj = o->GetComponent<engine::MeshRenderer>();
  if (SceneObject* sun = mSun.Get()) {
    mBlurTrailRenderer = sun->GetComponent<engine::LineRenderer>();
    // Baseline for the sunset growth. Only x is read, as Update writes one size to all three axes.
    startScale = sun->transform().localScale().x;
  }
  horizonRoot = SceneObject::Find("HorizonObjRoot");
  if (SceneObject* root = horizonRoot.Get())
    mHorizonRootObjOffset = root->transform().position() - transform().position();
}

// Null is accepted: Update then skips the shadow test and does not report the angle to the music.
void SunPivot::SetPlayer(Player* player) { mPlayer = player; }

void SunPivot::ResetRound(std::shared_ptr<WorldDefinition> world) {
  // A null world is stored as well, so outside the editor Update stops short of the colours and
  // the turning until a world arrives.
  worldDef = std::move(world);
  if (!worldDef) {
    Log::Warning("SunPivot.ResetRound: no world; the sun stays as it is");
    return;
  }
  engine::RenderSettings::SetSkybox(worldDef->skyMaterial.material ? worldDef->skyMaterial.material
                                                                   : defaultSkyboxMat);
  // Maps the world's fraction linearly onto the fog range: 0 gives the minimum, 0.5 the middle, 1
  // the maximum, and values outside are clamped.
  engine::RenderSettings::SetFogDensity(FOG_MIN_DENSITY + (FOG_MAX_DENSITY - FOG_MIN_DENSITY) *
                                                              Mathf::Clamp(worldDef->fogDensityPct, 0.0f, 1.0f));
  // Overrides left from the last round would otherwise tint the new one.
  mLightAndColorOverrides.clear();
  ResetTime();
  // Makes dt zero in the Update below, so the new round starts exactly at its begin angle. Update
  // keeps its own gates, so when one of them returns early the colours wait for a later step.
  lastUpdateTime = Time::time();
  Update();
  if (SceneObject* root = horizonRoot.Get()) root->transform().SetEulerAngles({0, worldDef->sunRotationAroundUp, 0});
}

void SunPivot::ResetTime() {
  if (worldDef) mBeginRotation = worldDef->sunBeginRotation;
  SetAngle(mBeginRotation);
  // Ends any nudge under way. The target has to be reset along with the time, because AddRotation
  // adds to it.
  targetAngles = mBeginRotation;
  lerpTimeLeft = 0;
}

void SunPivot::SetAngle(float angle) {
  const float up = worldDef ? worldDef->sunRotationAroundUp : 0;
  // Sets the whole orientation afresh: the world's heading turned by half a circle, and the sun's
  // angle about z.
  transform().SetEulerAngles({0, up + 180, angle});
}

float SunPivot::SunAngle() const { return transform().localEulerAngles().z; }

bool SunPivot::SunIsSet() const {
  GameState* g = Game();
  // Reaching the limit exactly already counts as set; 90 degrees applies when there is no game.
  return SunAngle() >= (g ? g->mMaxSunAngle : 90.0f);
}

bool SunPivot::InRound() const { return State() == GS_Playing; }

// Turns the sun by some degrees spread over time seconds; positive sinks it, negative raises it.
// With the sun at 31 on its way to 32, a further +2 starts from 31 and aims for 34, with the full
// new time to get there. The time must be above zero: otherwise the nudge never runs, and the next
// playing step drops its target.
void SunPivot::AddRotation(float deltaDegrees, float time) {
  lerpStartAngles = SunAngle();
  // A nudge given while another runs starts from where the sun is now and adds to the pending target.
  targetAngles += deltaDegrees;
  lerpTimeLeft = lerpTimeTotal = time;
  if (deltaDegrees > 0) PlayNudgeSound(sunDropAudio);
  if (deltaDegrees < 0) PlayNudgeSound(sunRiseAudio);
}

void SunPivot::GlancedBuilding() {
  const WorldDefinition* running = RunningWorld();
  // With no running world the nudge still happens; only a world that ignores shadows prevents it.
  if (running && running->ignoreShadows) return;
  AddRotation(1.5f, 3);
}

// The rate is added to the world's steady turning for the given number of seconds. While it is not
// zero, ShadowTest withholds its own bonus, so the two do not add up.
engine::Routine SunPivot::DoExtraRot(float rate, float duration) {
  extraRotRate = rate;
  co_await engine::WaitForSeconds{duration};
  extraRotRate = 0;
}

void SunPivot::Update() {
  // Skipped frames leave lastUpdateTime alone, so the next step's dt covers them too.
  if (Time::timeScale() <= 0 || Time::frameCount() % 2 != 0) return;
  const float now = Time::time();
  const float dt = now - lastUpdateTime;
  // Moved on before the early returns below, so time spent in a shield or portal event or outside
  // play is not made up in one jump afterwards.
  lastUpdateTime = now;
  GameState* game = Game();
  // Only the pivot that the game knows as its own may touch the shared render settings. A missing
  // game ends up here as well.
  if (!game || game->sunPivot() != this) {
    Log::Error("Uh oh, looks like there's an extra sunPivot!");
    return;
  }
  // Runs ahead of the player and state checks, so overrides keep fading and expiring while the sun
  // itself stands still.
  UpdateColorOverrides(dt);
  Player* player = mPlayer.Get();
  if (player && player->InShieldOrPortalEvent()) return;
  const CurrentGameState state = game->CurrentState();
  if (state != GS_Playing && state != GS_EditMode) return;
  if (state == GS_EditMode) {
    seam::WorldEditor* editor = game->editor.Get();
    if (!editor || !editor->worldDef) return;
    // Taken again each step, so a world swapped in the editor is picked up.
    worldDef = editor->worldDef;
    // The slider runs from the world's begin angle to 95 degrees: with a begin of 5, half way
    // gives 5 + 90 * 0.5 = 50.
    SetAngle(worldDef->sunBeginRotation + (95 - worldDef->sunBeginRotation) * editor->sunSliderPct);
  }
  if (!worldDef) return;

  Color base = worldDef->ambientLightColorDefault.ToColor();
  float bonus = 0;
  // Must come before the ambient light is set, because shade halves base. The bonus is used
  // further down, in the turning.
  if (player) ShadowTest(*player, base, bonus);
  engine::RenderSettings::SetAmbientLight(GetCurrentAmbientColor(base));
  UpdateSunColor();

  if (state == GS_Playing) {
    // Read before anything turns, so that the trail below can measure the whole movement of this
    // step.
    const float before = SunAngle();
    if (lerpTimeLeft > 0) {
      // Stopping at exactly zero makes p reach 1, so the nudge lands on its target.
      lerpTimeLeft = std::max(lerpTimeLeft - dt, 0.0f);
      const float p = (lerpTimeTotal - lerpTimeLeft) / lerpTimeTotal;
      // The square root makes the nudge quick at first and slow at the end: going from 30 to 32
      // over 5 seconds, p is 0.25 after 1.25 seconds and the sun is already at 31.
      SetAngle(lerpStartAngles + (targetAngles - lerpStartAngles) * std::sqrt(p));
    } else {
      // Between nudges the target follows the sun, so the next AddRotation counts from the present
      // angle and not from an old target.
      targetAngles = before;
    }
    // While a nudge runs the angle is set afresh above each step, so the steady turning shows only once it
    // has ended.
    transform().Rotate(Vector3{0, 0, 1}, dt * (worldDef->sunRotationRate + bonus + extraRotRate), engine::Space::Self);

    const float f = Mathf::Clamp(game->GetRotationPct(), 0.0f, 1.0f);
    // Squaring f holds most of the growth back until late: with a start scale of 10 and a factor
    // of 2, f = 0.5 gives 12.5 and f = 1 gives 20.
    const float size = startScale + (startScale * SunsetScaleFactor - startScale) * f * f;
    if (SceneObject* sun = mSun.Get()) sun->transform().SetLocalScale({size, size, size});

    // ResetRound can call in with dt zero, which would divide by zero below.
    if (dt > 0) {
      const float after = SunAngle();
      // A running average of the turning speed in degrees per second, negative while the sun
      // sinks. With dt = 0.02 the new speed weighs 0.1 and the old average 0.9.
      rotRateSmoothed = 5 * dt * (before - after) / dt + (1 - 5 * dt) * rotRateSmoothed;
      if (engine::LineRenderer* trail = mBlurTrailRenderer.Get()) {
        const float s = -rotRateSmoothed * mLineRendererStretchScale;
        // Never zero, so the trail's first point stays one unit to the far side and the line keeps
        // some length even when the sun rests.
        const float sign = s >= 0 ? 1.0f : -1.0f;
        trail->SetPosition(0, {-sign, 0, 0});
        trail->SetPosition(1, {s, 0, 0});
        // The width grows with the root of the speed, which stops counting above 2 degrees per
        // second, and with the sun's size. At speed 0.5 and the start size this gives 650, which
        // the clamp lifts to 800.
        const float w = Mathf::Clamp(
            std::sqrt(std::min(1.0f, std::fabs(0.5f * rotRateSmoothed))) * 1300 * size / startScale, 800.0f, 1300.0f);
        trail->SetWidth(w, w);
      }
    }
    // Comes after the turning, so the music gets this step's final angle.
    if (player)
      if (MusicGenerator* music = game->mMusicGenerator.Get()) music->NotifySunAngle(SunAngle());
  }
  if (engine::Application::isDevelopmentBuild()) DebugKeys();
}

void SunPivot::ShadowTest(Player& player, Color& base, float& bonus) {
  // Done before the ray is built, because the pivot's position stands in for a missing camera or
  // sun.
  transform().SetPosition(player.transform().position());
  SceneObject* cam = PrimaryCamera();
  const Vector3 from = cam ? cam->transform().position() : transform().position();
  // The ray starts at the camera, not at the craft, and its length ends it at the sun, so nothing
  // beyond the sun can shade.
  const Vector3 toSun = (mSun ? mSun->transform().position() : transform().position()) - from;
  const float length = toSun.magnitude();
  const WorldDefinition* running = RunningWorld();
  // Edit mode always counts as shaded, without casting a ray.
  const bool editing = State() == GS_EditMode;
  // Clouds are triggers, and they shade the craft too.
  const bool shaded =
      editing || ((!running || !running->ignoreShadows) &&
                  engine::Physics::Raycast(from, toSun.normalized(), nullptr, length,
                                           (1 << GameState::LAYER_BUILDINGS) | (1 << GameState::LAYER_CLOUDS),
                                           engine::QueryTriggers::Collide));
  engine::Light* light = mSunLight.Get();
  inShadow = shaded;
  if (shaded) {
    base = base * 0.5f;
    if (light) light->SetIntensity(worldDef->sunLightDefaultIntensity * 0.5f);
    // Shade leaves a trace of light, 0.01 against 1 in the open; once the sun has set both cases
    // give 0.
    player.mCurrentLightLevel = SunIsSet() ? 0 : 0.01f;
    // A craft in shade with no solar energy left makes the sun sink 0.75 degrees per second
    // faster, unless DoExtraRot is already adding its own rate. In the light the caller's 0
    // stands.
    bonus = player.SolarEnergyDepleted() && extraRotRate == 0 ? 0.75f : 0;
  } else {
    if (light) light->SetIntensity(worldDef->sunLightDefaultIntensity);
    player.mCurrentLightLevel = SunIsSet() ? 0 : 1;
  }
}

void SunPivot::DebugKeys() {
  using engine::Input;
  using engine::KeyCode;
  // With shift held, the same keys go to the player's time factor instead of the sun, and do
  // nothing when there is no player.
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  Player* player = mPlayer.Get();
  if (Input::GetKeyDown(KeyCode::KeypadPlus) || Input::GetKeyDown(KeyCode::Equals)) {
    if (!shift)
      AddRotation(2, 5);
    else if (player)
      player->UpdateTimeFactor(2);
  }
  if (Input::GetKeyDown(KeyCode::KeypadMinus) || Input::GetKeyDown(KeyCode::Minus)) {
    if (!shift)
      AddRotation(-2, 5);
    else if (player)
      player->UpdateTimeFactor(0.5f);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Colours and overrides

void SunPivot::AddColorOverride(std::shared_ptr<LightOverride> o) {
  if (!o) return;
  size_t at = 0;
  // Keeps the stack in rising priority, with a newcomer behind its equals so that it is blended
  // after them. Adding priority 3 to 1, 3, 3, 5 puts it at index 3; if all are higher it goes to
  // the front.
  for (size_t i = mLightAndColorOverrides.size(); i-- > 0;)
    if (mLightAndColorOverrides[i].mOverride->mPriority <= o->mPriority) {
      at = i + 1;
      break;
    }
  LightOverrideInstance entry;
  // The duration has to be read before o is moved from on the next line.
  entry.mTimeLeft = o->mDuration;
  entry.mOverride = std::move(o);
  mLightAndColorOverrides.insert(mLightAndColorOverrides.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

void SunPivot::RemoveColorOverride(const std::string& tag) {
  // Searches from the top and removes one entry only, at once and without its blend-out. If
  // several share the tag, the one highest in the stack goes.
  for (size_t i = mLightAndColorOverrides.size(); i-- > 0;)
    if (mLightAndColorOverrides[i].mOverride->mTag == tag) {
      mLightAndColorOverrides.erase(mLightAndColorOverrides.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void SunPivot::UpdateColorOverrides(float dt) {
  // Walks backwards so that erasing an entry does not shift those still to be visited.
  for (size_t i = mLightAndColorOverrides.size(); i-- > 0;) {
    LightOverrideInstance& e = mLightAndColorOverrides[i];
    const LightOverride& o = *e.mOverride;
    // The time runs from the duration through zero down to minus the blend-out time. With duration
    // 4, blend-in 1 and blend-out 2, the weight is 0.5 after half a second, 1 in between, 0.5
    // again after 5 seconds, and the entry goes once 6 are past.
    e.mTimeLeft -= dt;
    if (e.mTimeLeft < -o.mBlendOutTime) {
      mLightAndColorOverrides.erase(mLightAndColorOverrides.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    float w = 1;
    if (e.mTimeLeft < 0 && o.mBlendOutTime > 0) w = (e.mTimeLeft + o.mBlendOutTime) / o.mBlendOutTime;
    const float elapsed = o.mDuration - e.mTimeLeft;
    if (o.mBlendInTime > 0 && elapsed < o.mBlendInTime) w = elapsed / o.mBlendInTime;
    e.mCurrentWeight = w;
    if (w > 0 && o.mScreenColor.a >= 1) ActivateFadeManager();
  }
}

namespace {

// The two overloads let the one Blend template serve both colours and plain numbers.
Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
float Lerp(float a, float b, float t) { return Mathf::Lerp(a, b, t); }

// The running value blended toward every entry that overrides the quantity, lowest priority first.
template <class T, class Flag, class Value>
T Blend(const std::vector<LightOverrideInstance>& stack, T value, Flag flag, Value get) {
  for (const LightOverrideInstance& e : stack) {
    const LightOverride& o = *e.mOverride;
    if (!(o.*flag)) continue;
    // Each entry blends over the result of those below it, so a top entry at full weight hides the
    // rest. From 1, an entry of 0 at weight 0.5 gives 0.5, and a next one of 1 at weight 0.5 gives
    // 0.75.
    value = Lerp(value, get(o), o.mBlendWeight * e.mCurrentWeight);
  }
  return value;
}

}  // namespace

Color SunPivot::GetCurrentSkyColor(Color baseColor) const {
  return Blend(mLightAndColorOverrides, baseColor, &LightOverride::mOverrideSkyColor,
               [](const LightOverride& o) { return o.mSkyColor.ToColor(); });
}

Color SunPivot::GetCurrentAmbientColor(Color baseColor) const {
  return Blend(mLightAndColorOverrides, baseColor, &LightOverride::mOverrideAmbientColor,
               [](const LightOverride& o) { return o.mAmbientColor.ToColor(); });
}

Color SunPivot::GetCurrentSunlightColor(Color baseColor) const {
  return Blend(mLightAndColorOverrides, baseColor, &LightOverride::mOverrideSunColor,
               [](const LightOverride& o) { return o.mSunColor.ToColor(); });
}

float SunPivot::GetCurrentIntensity() const {
  // The world's default intensity is the base, or 0.25 while there is no world.
  return Blend(mLightAndColorOverrides, worldDef ? worldDef->sunLightDefaultIntensity : 0.25f,
               &LightOverride::mOverrideSunIntensity, [](const LightOverride& o) { return o.mSunIntensity; });
}

Color SunPivot::GetCurrentScreenColor(Color baseColor) const {
  Color c = baseColor;
  // A fade at the bottom of the stack brings its own hue and rises in alpha only.
  if (!mLightAndColorOverrides.empty() && mLightAndColorOverrides.front().mOverride->mOverrideScreenColor) {
    c = mLightAndColorOverrides.front().mOverride->mScreenColor.ToColor();
    c.a = 0;
  }
  return Blend(mLightAndColorOverrides, c, &LightOverride::mOverrideScreenColor,
               [](const LightOverride& o) { return o.mScreenColor.ToColor(); });
}

void SunPivot::UpdateSunColor() {
  if (!worldDef || worldDef->skyColors.empty()) return;
  const std::vector<SkyColorMoment>& keys = worldDef->skyColors;
  const float angle = SunAngle();
  // Finds the last key at or below the angle, so the keys must be sorted by mTime, which is
  // compared with the sun's angle. With keys at 0, 40 and 90 and the sun at 50, lo is 1, hi is 2
  // and t is 10 / 50 = 0.2. Before the first key t is clamped to 0, and from the last key on its
  // colours stay.
  size_t lo = 0;
  while (lo + 1 < keys.size() && keys[lo + 1].mTime <= angle) ++lo;
  const size_t hi = std::min(lo + 1, keys.size() - 1);
  const float span = keys[hi].mTime - keys[lo].mTime;
  // The same key (the last one), or two keys at one time: the lower key's colours as they are.
  const float t = hi == lo || span == 0 ? 0.0f : Mathf::Clamp01((angle - keys[lo].mTime) / span);

  Color sky = Color::Lerp(keys[lo].mSkyColor.ToColor(), keys[hi].mSkyColor.ToColor(), t);
  // Cleared before the overrides are blended in, so any alpha in the tint comes from an override
  // alone.
  sky.a = 0;
  sky = GetCurrentSkyColor(sky);
  if (engine::Light* light = mSunLight.Get()) {
    light->SetIntensity(GetCurrentIntensity());
    light->SetColor(GetCurrentSunlightColor(defaultSunlightColor));
  }
  if (const std::shared_ptr<engine::Material>& skybox = engine::RenderSettings::skybox())
    skybox->SetColor("_Tint", sky);
  // Fog shares the sky's colour, overrides included, so that distant things fade into the sky
  // behind them.
  engine::RenderSettings::SetFogColor({sky.r, sky.g, sky.b, 1});
  if (engine::MeshRenderer* horizon = mHorizonObj.Get()) {
    if (const std::shared_ptr<engine::Material> m = horizon->sharedMaterial())
      m->SetColor("_Color", {0.95f * sky.r, 0.95f * sky.g, 0.95f * sky.b, 1});
  } else {
    Log::Warning("Couldn't find horizon object.");
  }
  const Color sunset = Color::Lerp(keys[lo].mSunsetColor.ToColor(), keys[hi].mSunsetColor.ToColor(), t);
  if (engine::MeshRenderer* sheet = mSunsetSheetObj.Get()) {
    // A fully transparent sunset switches the sheet off instead of drawing it unseen, so the other
    // branch has to switch it on again.
    if (sunset.a != 0) {
      sheet->SetEnabled(true);
      if (const std::shared_ptr<engine::Material> m = sheet->sharedMaterial()) m->SetColor("_TintColor", sunset);
    } else {
      sheet->SetEnabled(false);
    }
  }
}

// Only wakes the fade object and never puts it to sleep. It can be called at every step of an
// opaque override, hence the check for an object already active.
void SunPivot::ActivateFadeManager() {
  VelkoraHUD* hud = VelkoraHUD::Instance();
  if (!hud || !hud->fadeManager) return;
  engine::SceneObject& o = hud->fadeManager->gameObject();
  if (!o.activeSelf()) o.SetActive(true);
}
