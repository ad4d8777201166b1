// [Core][Sun] The sun clock (even-frame steps, the nudges and their easing, the sunset), the shadow ray and the
// light level it gives the craft, the craft's solar meter (drain, refill, the empty meter, the sunset end),
// and the sky colours with the override stack blended on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CraftFixture.h"
#include "core/SunPivot.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

using engine::Color;
using engine::LogCapture;

namespace {

// Length of one frame in seconds. The meter tests pass it as the time step and multiply frame
// counts by it to get seconds back.
constexpr float kStep = 1.0f / 60.0f;

class SunTest : public core_test::CraftTest {
protected:
  // The base SetUp comes first because the sun and the game used here come from it. The begin
  // angle is handed to the sun by ResetRound, so a test that wants another one sets it before
  // StartRun or calls ResetRound again.
  void SetUp() override {
    CraftTest::SetUp();
    LogCapture quiet;
    sun->Init();
    world().sunBeginRotation = 60;
    world().sunRotationRate = 0.2f;
    world().sunLightDefaultIntensity = 0.8f;
  }
  // A reference into the game's own definition, not a copy: a change made in the middle of a run,
  // such as ignoreShadows, reaches the running sun.
  WorldDefinition& world() { return *game->worldDef; }

  // A run with the sun on the craft: what the controller's run start does, without the start nudge.
  void StartRun() {
    FlatGround();
    FlyingCraft();
    // The shade walls stand in the craft's way: stopped there, it would stall and end these runs.
    player->bNoDeath = true;
    // BeginRound is left out on purpose, so that no nudge is running and the angle moves only by
    // the steady turning. The nudge test calls it itself.
    LogCapture quiet;
    sun->SetPlayer(player);
    sun->ResetRound(game->worldDef);
  }
  // A wall ahead of the camera (far enough that the flying camera stays out of it for a while), high enough
  // to stand between it and the sun.
  engine::SceneObject* Shade(int layer = GameState::LAYER_BUILDINGS) {
    // The box starts 300 units ahead along x, is 6000 wide around the camera and 30000 high. It is
    // placed from the camera's position at the time of the call, so call it after StartRun.
    // SyncTransforms makes the new collider visible to ray casts before the next frame.
    const engine::Vector3 c = mainCamera->transform().position();
    engine::SceneObject* wall = Box({c.x + 300, -10, c.z - 3000}, {c.x + 40000, 30000, c.z + 3000}, layer);
    if (layer == GameState::LAYER_CLOUDS) wall->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    mPhysics->SyncTransforms();
    return wall;
  }
  float Angle() const { return sun->SunAngle(); }
  // Runs frames until the sun has stepped n times.
  void SunSteps(int n) {
    // Each round ends on an even frame, the only kind on which the sun steps. From an even frame a
    // round takes two frames, from an odd one a single frame, so SunSteps(30) is about one second
    // of game time.
    for (int i = 0; i < n; ++i) {
      Frames(1);
      if (engine::Time::frameCount() % 2 != 0) Frames(1);
    }
  }
  // Both batteries sit in assigned slots 0 and 1 in every case, and -1 leaves the third slot
  // empty. Only the unlock flags differ, and the whole list is set to false first so that nothing
  // unlocked by an earlier case remains.
  void UnlockAbilities(bool battery, bool battery2) {
    PlayerStatsTables t;
    t.mLevelDefs.resize(PlayerStatsTables::kLevelRows);
    t.mItemDefs = {{ItemID::Ability_Battery, ""}, {ItemID::Ability_Battery2, ""}, {ItemID::Level_tri_reward, ""}};
    t.mAbilityDefs = {{"battery", ItemID::Ability_Battery, ItemID::Undefined},
                      {"battery2", ItemID::Ability_Battery2, ItemID::Undefined}};
    LogCapture quiet;
    ASSERT_EQ(game->mStatsLogic->SetTables(std::move(t)), 0);
    game->mStatsLogic->InitItemLookup();
    PlayerCurrentStats& s = *game->mStats;
    s.mUnlockedItems.assign(kItemIDCount, false);
    s.mUnlockedItems[static_cast<size_t>(ItemID::Ability_Battery)] = battery;
    s.mUnlockedItems[static_cast<size_t>(ItemID::Ability_Battery2)] = battery2;
    s.mAssignedAbilities = {0, 1, -1};
  }
};

TEST_F(SunTest, Sun_Clock_StepsOnEvenFramesOnlyAndNeverAtTimeScaleZero) {
  StartRun();
  float last = Angle();
  int steps = 0;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const bool even = engine::Time::frameCount() % 2 == 0;
    if (!even) {
      EXPECT_EQ(Angle(), last) << "odd frame " << engine::Time::frameCount();
    }
    if (even && Angle() != last) ++steps;
    last = Angle();
  }
  EXPECT_EQ(steps, 60);
  // Two seconds at 0.2 degrees a second.
  EXPECT_NEAR(Angle(), 60.4f, 0.02f);

  // The frame counter is not what stops the sun here: 20 more frames include ten even ones, and
  // the angle must still be exactly the same. The scale goes back to 1 before the last check,
  // which shows that the sun resumes.
  engine::Time::SetTimeScale(0);
  const float frozen = Angle();
  Frames(20);
  EXPECT_EQ(Angle(), frozen);
  engine::Time::SetTimeScale(1);
  SunSteps(1);
  EXPECT_GT(Angle(), frozen);
}

TEST_F(SunTest, Sun_Nudges_EaseBySquareRootAndAddUp) {
  StartRun();
  // The run's start: 15 degrees over 6 s. After a quarter of the time, half the way (square-root easing).
  const float start = Angle();
  // The nudge starts with 6 s left, so the loop stops once 1.5 s have passed: p = 1.5 / 6 = 0.25,
  // its square root is 0.5, and half of 15 degrees is 7.5.
  sun->BeginRound();
  while (sun->lerpTimeLeft > 4.5f) SunSteps(1);
  // Progress is taken from the sun's own timers, since the loop ends on a sun step that need not
  // fall exactly on 4.5 s left.
  const float p = (sun->lerpTimeTotal - sun->lerpTimeLeft) / sun->lerpTimeTotal;
  EXPECT_NEAR(Angle(), start + 15 * std::sqrt(p), 0.01f);
  EXPECT_NEAR(p, 0.25f, 0.01f);
  EXPECT_NEAR(Angle() - start, 7.5f, 0.15f);
  while (sun->lerpTimeLeft > 0) SunSteps(1);
  // The tolerance leaves room for one steady step of 0.2 / 30 degrees. Had the steady turning gone
  // on through the 6 s nudge, the angle would be 1.2 degrees too far.
  EXPECT_NEAR(Angle(), start + 15, 0.01f + 0.2f / 30) << "no steady turning while the nudge runs";
  // Then the steady turning resumes.
  const float after = Angle();
  SunSteps(30);
  EXPECT_NEAR(Angle() - after, 0.2f, 0.01f);

  // Plain function pointers are enough here because the lambdas capture nothing.
  struct Case {
    const char* what;
    void (*nudge)(SunPivot&);
    float delta;
  } cases[] = {
      {"pain object", [](SunPivot& s) { s.HitPainPowerup(); }, 2},
      {"speed boost", [](SunPivot& s) { s.GotSpeedBoost(); }, -2.75f},
      {"glanced building", [](SunPivot& s) { s.GlancedBuilding(); }, 1.5f},
  };
  // The cases run one after another on the same sun, so each measures from the angle the last one
  // left. Steady turning during a 3 s nudge would add 0.6 degrees, far outside the tolerance of
  // 0.02.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float from = Angle();
    c.nudge(*sun);
    EXPECT_EQ(sun->lerpTimeTotal, 3);
    while (sun->lerpTimeLeft > 0) SunSteps(1);
    EXPECT_NEAR(Angle(), from + c.delta, 0.02f);
  }

  // Two nudges in quick succession: the second starts where the sun is and aims at the first target plus its own.
  const float base = Angle();
  // After 15 steps, half a second of the 2 s, the first nudge is a quarter through its time and so
  // about 2 degrees along. The second must aim at base + 4 - 1 = base + 3. Counting from the
  // present angle would give about base + 1.
  sun->AddRotation(4, 2);
  SunSteps(15);
  const float midway = Angle();
  sun->AddRotation(-1, 2);
  EXPECT_EQ(sun->lerpStartAngles, midway);
  EXPECT_NEAR(sun->targetAngles, base + 3, 0.01f);
  while (sun->lerpTimeLeft > 0) SunSteps(1);
  EXPECT_NEAR(Angle(), base + 3, 0.02f);

  // In a world without shadows, glancing a building leaves the sun alone.
  world().ignoreShadows = true;
  sun->GlancedBuilding();
  EXPECT_EQ(sun->lerpTimeLeft, 0);
}

// Each case places the sun anew, runs one sun step and reads the light given to the craft. Open
// sky gives 1, shadow 0.01, and a set sun 0 whether or not something shades the craft. InShadow is
// checked apart from the light, because after sunset the light no longer tells the two apart.
TEST_F(SunTest, Sun_LightLevel_SunShadowSunsetAndEditMode) {
  struct Case {
    const char* what;
    float angle;    // the world's begin angle
    int shade;      // 0 open sky, else the layer of the wall
    bool ignoreShadows;
    bool editMode;
    float slider;   // the editor's sun slider
    float light;
    bool inShadow;
  } cases[] = {
      {"sunlight", 60, 0, false, false, 0, 1, false},
      {"a building's shadow", 60, GameState::LAYER_BUILDINGS, false, false, 0, 0.01f, true},
      {"a cloud (a trigger) shades too", 60, GameState::LAYER_CLOUDS, false, false, 0, 0.01f, true},
      {"a wall on another layer does not", 60, GameState::LAYER_GROUND, false, false, 0, 1, false},
      {"a world without shadows", 60, GameState::LAYER_BUILDINGS, true, false, 0, 1, false},
      {"after sunset in the open", 91, 0, false, false, 0, 0, false},
      {"after sunset in shadow", 91, GameState::LAYER_BUILDINGS, false, false, 0, 0, true},
      {"edit mode is always the shadow branch", 60, 0, false, true, 0, 0.01f, true},
      {"edit mode with the sun slid past the sunset", 60, 0, false, true, 1, 0, true},
  };
  StartRun();
  // The editor gets a definition of its own, separate from the game's, with the same begin angle,
  // intensity and ambient colour, so the expected values hold in both modes.
  auto edited = std::make_shared<WorldDefinition>();
  edited->sunBeginRotation = 60;
  edited->sunLightDefaultIntensity = 0.8f;
  edited->ambientLightColorDefault = {200, 100, 50, 255};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world().sunBeginRotation = c.angle;
    world().ignoreShadows = c.ignoreShadows;
    world().ambientLightColorDefault = {200, 100, 50, 255};
    engine::SceneObject* wall = c.shade ? Shade(c.shade) : nullptr;
    seam::WorldEditor* editor = nullptr;
    {
      LogCapture quiet;
      // Moves the sun to this case's begin angle. The editor and its state are set up afterwards,
      // so the single step that follows already runs in edit mode.
      sun->ResetRound(game->worldDef);
      if (c.editMode) {
        editor = engine::SceneObject::Create("Editor")->AddComponent<seam::WorldEditor>();
        editor->worldDef = edited;
        editor->sunSliderPct = c.slider;
        game->editor = editor;
        SetState(GS_EditMode);
      }
      SunSteps(1);
    }
    EXPECT_EQ(player->mCurrentLightLevel, c.light);
    EXPECT_EQ(sun->InShadow(), c.inShadow);
    // The ambient colour is the world's, halved in shadow; the sun light's intensity too (no sky keys here).
    const float k = c.inShadow ? 0.5f : 1.0f;
    // In the open the red is 200 / 255 = 0.784 and the intensity 0.8. In shadow they are 0.392 and
    // 0.4.
    EXPECT_NEAR(engine::RenderSettings::ambientLight().r, k * 200 / 255.0f, 1e-5f);
    EXPECT_NEAR(sun->mSunLight->intensity(), k * 0.8f, 1e-5f);
    if (c.editMode) {
      // The slider covers 35 degrees from the begin angle: at 1 the sun stands at 60 + 35 = 95,
      // past the sunset, which is why that case expects a light of 0.
      EXPECT_NEAR(Angle(), 60 + 35 * c.slider, 0.01f) << "the slider places the sun";
    }
    // The wall, the editor and the state must all be gone before the next case. A wall left
    // standing would shade it, and game->editor would point at a destroyed component. The sync at
    // the end takes the removed collider out of the ray casts.
    if (wall) engine::DestroyImmediate(wall);
    if (editor) engine::DestroyImmediate(&editor->gameObject());
    game->editor = nullptr;
    SetState(GS_Playing);
    mPhysics->SyncTransforms();
  }
}

TEST_F(SunTest, Sun_ShadowOfADepletedCraftTurnsTheSunFaster) {
  StartRun();
  Shade();
  // Writes the shadow floor straight into the meter instead of waiting for it to drain. It is
  // written again after the first step, so that the measured second surely begins with an empty
  // meter.
  player->mCurrentPowerLevelScale = 0.01f;
  SunSteps(1);
  const float before = Angle();
  player->mCurrentPowerLevelScale = 0.01f;
  SunSteps(30);
  // One second in shadow with an empty meter: 0.2 degrees of steady turning plus a bonus of 0.75,
  // so 0.95 in all.
  EXPECT_NEAR(Angle() - before, 0.2f + 0.75f, 0.02f);
  // A timed extra rotation takes the bonus's place.
  sun->StartRoutine(sun->DoExtraRot(1, 10));
  const float extra = Angle();
  SunSteps(30);
  EXPECT_NEAR(Angle() - extra, 0.2f + 1, 0.02f);
}

// The light level is set by hand and time passes only through UpdatePowerMeter, so no frame runs
// and the sun cannot overwrite it. Without a battery the meter loses 1 a second, 0.99 s from 1
// down to 0.01. One battery makes that three times as long, both together five times.
TEST_F(SunTest, Power_DrainTimesByBatteryAbilityAndTheInstantRefill) {
  struct Case {
    const char* what;
    bool battery, battery2;
    float expected;  // seconds from a full meter to the shadow floor
  } cases[] = {
      {"no battery", false, false, 0.99f},
      {"the battery", true, false, 2.97f},
      {"the second battery alone", false, true, 2.97f},
      {"both batteries", true, true, 4.95f},
  };
  FlatGround();
  FlyingCraft();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnlockAbilities(c.battery, c.battery2);
    player->mCurrentLightLevel = 1;
    // A step of zero time is enough to fill the meter, because sunlight sets it at once and not by
    // a rate.
    player->UpdatePowerMeter(0);
    ASSERT_EQ(player->mCurrentPowerLevelScale, 1);
    EXPECT_EQ(player->mCurrentPowerMeterLevel, 2);
    player->mCurrentLightLevel = 0.01f;
    int frames = 0;
    // The limit of 1000 frames, over 16 s, keeps a meter that does not empty from hanging the
    // test. Without a battery the loop needs about 60 frames.
    while (!player->SolarEnergyDepleted() && frames < 1000) {
      LogCapture quiet;
      player->UpdatePowerMeter(kStep);
      ++frames;
    }
    // Within a frame or two: the step is a sixtieth of a second, and the drain is summed in floats.
    EXPECT_NEAR(frames * kStep, c.expected, 2 * kStep);
    // An exact comparison works because the meter is held at the light level, so rounding in the
    // summed drain does not show.
    EXPECT_EQ(player->mCurrentPowerLevelScale, 0.01f) << "never below the light level";
    EXPECT_EQ(player->mCurrentPowerMeterLevel, 0);
    // Sunlight refills at once.
    player->mCurrentLightLevel = 1;
    player->UpdatePowerMeter(kStep);
    EXPECT_EQ(player->mCurrentPowerLevelScale, 1);
    EXPECT_EQ(player->mCurrentPowerMeterLevel, 2);
  }
}

TEST_F(SunTest, Power_LeavingAShadowRefillsInTheSameFrameAndABoostKeepsItFull) {
  StartRun();
  engine::SceneObject* wall = Shade();
  // Half a second in shadow at a drain of 1 a second leaves about 0.5, with some room for the
  // frames before the sun first notices the wall.
  Frames(30);
  EXPECT_LT(player->mCurrentPowerLevelScale, 0.6f);
  engine::DestroyImmediate(wall);
  mPhysics->SyncTransforms();
  // SunSteps stops right after the even frame on which the sun cast its ray. The meter must
  // already be full there, so the new light level has to reach the craft within that same frame.
  SunSteps(1);
  EXPECT_EQ(player->mCurrentPowerLevelScale, 1) << "in the frame the sun saw the sky again";

  // While a boost runs the meter stays full in shadow.
  Shade();
  // 100 s outlasts the 60 frames that follow. Without the boost, that second in shadow would bring
  // the meter down to about its floor.
  player->mPowerupBoostTimeLeft = 100;
  Frames(60);
  EXPECT_EQ(player->mCurrentPowerLevelScale, 1);
}

// The same round is played without and with a meter sound. The texture offset and the colour must
// change in both, while the empty message and the blinking must come only with the sound.
TEST_F(SunTest, Power_AnEmptyMeterBlinksAndSaysSoOnlyWithItsSound) {
  FlatGround();
  FlyingCraft();
  engine::SceneObject* meterObj = engine::SceneObject::Create("Meter");
  meterObj->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Unlit"));
  player->mMeterMesh = meterObj->GetComponent<engine::MeshRenderer>();
  for (bool withSound : {false, true}) {
    SCOPED_TRACE(withSound ? "with the meter sound" : "without it");
    player->mMeterSound = withSound ? engine::AudioClip::Create("meter", 441, 1, 44100) : nullptr;
    player->mCurrentLightLevel = 1;
    // Starts from a partly drained meter, so that the offset of 0.5 proves the refill also moved
    // the picture on the meter.
    player->mCurrentPowerLevelScale = 0.3f;
    player->UpdatePowerMeter(0);
    EXPECT_NEAR(player->mMeterMesh->material()->GetTextureOffset("_MainTex").x, 0.5f, 1e-6f);
    player->mCurrentLightLevel = 0.01f;
    CallJournal::Begin();
    {
      LogCapture quiet;
      // A single step of 2 s is longer than the whole drain of 0.99 s, so the meter goes from full
      // to its floor in one call, and one message is the most that may be journalled.
      player->UpdatePowerMeter(2);
    }
    std::vector<std::string> calls = CallJournal::End();
    const bool told = std::count(calls.begin(), calls.end(), "Player.SetPlayerMessage") == 1;
    EXPECT_EQ(told, withSound);
    EXPECT_NEAR(player->mMeterMesh->material()->GetTextureOffset("_MainTex").x, 0.104f, 1e-6f);
    EXPECT_EQ(player->mMeterMesh->material()->color(), player->meterBlinkColor);
    // The blink switches the blink colour every half second while it runs.
    const Color first = player->meterBlinkColor;
    {
      LogCapture quiet;
      // 33 frames are 0.55 s, past the first switch at half a second but before a second one could
      // bring the old colour back.
      Frames(33);
    }
    EXPECT_EQ(player->meterBlinkColor != first, withSound);
    // Leaving the empty meter clears the message and stops the blink.
    player->mCurrentLightLevel = 1;
    CallJournal::Begin();
    // The message call is expected in both rounds: clearing happens whenever the craft leaves the
    // empty meter, even if nothing had been shown.
    player->UpdatePowerMeter(kStep);
    calls = CallJournal::End();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Player.SetPlayerMessage"), 1);
    const Color after = player->meterBlinkColor;
    // 40 frames are longer than one blink interval, so a blink still running would have changed
    // the colour by now.
    Frames(40);
    EXPECT_EQ(player->meterBlinkColor, after);
    EXPECT_EQ(player->mMeterMesh->material()->color(), Color::white());
  }
}

TEST_F(SunTest, Sunset_EndsTheRunOnceTheCraftIsSlowerThanTheStallSpeedAndCountsOnce) {
  // At 2 degrees a second the sun needs only a fraction of a second from 89.5 to the sunset, so
  // nearly all of the measured time is the craft slowing down. Both values must be set before
  // StartRun, which hands the definition to the sun.
  world().sunBeginRotation = 89.5f;
  world().sunRotationRate = 2;
  StartRun();
  EXPECT_FALSE(sun->SunIsSet());
  CallJournal::Begin();
  int frames = 0;
  bool ended = false;
  float speedAtEnd = 0;
  long sunsetsCounted = 0;
  LogCapture quiet;
  // Gives up after 1200 frames, 20 s. The journal is closed and reopened around every frame, so
  // the end is caught in the very frame it happens and the speed read belongs to that frame. The
  // sunset count is summed over all frames, so a repeated count would show.
  while (!ended && frames < 1200) {
    Frames(1);
    ++frames;
    const std::vector<std::string> calls = CallJournal::End();
    sunsetsCounted += std::count(calls.begin(), calls.end(), "PlayerStats.UpdateStat SunsetsReached");
    ended = std::find(calls.begin(), calls.end(), "Player.EndRoundCommon") != calls.end();
    speedAtEnd = player->mDesiredVelocity.x;
    if (!ended) {
      EXPECT_FALSE(player->bDead);
    }
    CallJournal::Begin();
  }
  CallJournal::End();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(sun->SunIsSet());
  // StartRun sets bNoDeath, but that does not hold off the end brought by the sunset.
  EXPECT_TRUE(player->bDead);
  EXPECT_LT(speedAtEnd, player->MinSpeed());
  EXPECT_GT(frames, 30) << "the craft first had to slow down";
  EXPECT_TRUE(player->sunWentDownThisRound);
  EXPECT_EQ(sunsetsCounted, 1);
}

// --- Sky colours and overrides ------------------------------------------------------------------------------

class SkyTest : public SunTest {
protected:
  // Init runs a second time because the first, in SunTest::SetUp, came before the skybox, the
  // horizon and the glow sheet existed. The world is assigned directly, since these tests do not
  // start a run.
  void SetUp() override {
    SunTest::SetUp();
    engine::RenderSettings::SetSkybox(engine::Material::Create("Sky"));
    horizon = engine::SceneObject::Create("Horizon")->AddComponent<engine::MeshRenderer>();
    horizon->SetSharedMaterial(engine::Material::Create("Unlit"));
    glow = engine::SceneObject::Create("SunsetGlow")->AddComponent<engine::MeshRenderer>();
    glow->SetSharedMaterial(engine::Material::Create("Additive"));
    LogCapture quiet;
    sun->Init();
    sun->worldDef = game->worldDef;
  }
  void Keys(std::vector<SkyColorMoment> keys) { world().skyColors = std::move(keys); }
  Color Tint() const { return engine::RenderSettings::skybox()->GetColor("_Tint"); }
  // Places the sun and recomputes its colours without running a frame, so the result depends only
  // on the angle, the keys and the override weights already in place.
  void At(float angle) {
    sun->transform().SetEulerAngles({0, 180, angle});
    sun->UpdateSunColor();
  }
  static SkyColorMoment Key(float t, ColorSerialized sky, ColorSerialized sunset) {
    SkyColorMoment k;
    k.mTime = t;
    k.mSkyColor = sky;
    k.mSunsetColor = sunset;
    return k;
  }
  // With no blend-in an override has its full weight from the first update, and 10 s outlast the
  // short updates used here. It changes nothing until a test turns on one of its mOverride flags.
  std::shared_ptr<LightOverride> Override(int priority, float weight = 1) {
    auto o = std::make_shared<LightOverride>();
    o->mPriority = priority;
    o->mBlendWeight = weight;
    o->mDuration = 10;
    o->mBlendInTime = 0;
    return o;
  }
  engine::MeshRenderer* horizon = nullptr;
  engine::MeshRenderer* glow = nullptr;
};

TEST_F(SkyTest, Sky_ColoursFollowTheAngleBetweenTheKeys) {
  // Halfway between the first two keys green is (255 + 128) / 2 / 255 = 0.75098. At 75 degrees red
  // and the sunset alpha are both (255 + 51) / 2 / 255 = 0.6.
  Keys({Key(30, {255, 255, 255, 255}, {0, 0, 0, 0}), Key(60, {255, 128, 0, 255}, {255, 0, 0, 255}),
        Key(90, {51, 0, 0, 255}, {255, 0, 0, 51})});
  struct Case {
    float angle;
    Color sky;
    float sunsetAlpha;  // 0: the sheet is off
  } cases[] = {
      {10, {1, 1, 1, 0}, 0},                       // below the first key: the first key
      {45, {1, 0.75098f, 0.5f, 0}, 0.5f},           // halfway between the first two
      {60, {1, 128 / 255.0f, 0, 0}, 1},
      {75, {0.6f, 64 / 255.0f, 0, 0}, 0.6f},
      {90, {0.2f, 0, 0, 0}, 0.2f},
      {120, {0.2f, 0, 0, 0}, 0.2f},                // past the last key: the last key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    At(c.angle);
    const Color t = Tint();
    EXPECT_NEAR(t.r, c.sky.r, 1e-4f);
    EXPECT_NEAR(t.g, c.sky.g, 1e-4f);
    EXPECT_NEAR(t.b, c.sky.b, 1e-4f);
    // The sky tint has an alpha of 0 whatever the key says, while the fog made from the same
    // colour is opaque.
    EXPECT_EQ(t.a, 0);
    EXPECT_NEAR(engine::RenderSettings::fogColor().r, c.sky.r, 1e-4f);
    EXPECT_EQ(engine::RenderSettings::fogColor().a, 1);
    EXPECT_NEAR(horizon->sharedMaterial()->GetColor("_Color").g, 0.95f * c.sky.g, 1e-4f);
    EXPECT_EQ(glow->enabled(), c.sunsetAlpha > 0);
    if (c.sunsetAlpha > 0) {
      EXPECT_NEAR(glow->sharedMaterial()->GetColor("_TintColor").a, c.sunsetAlpha, 1e-4f);
    }
  }
  // One key holds at every angle.
  Keys({Key(50, {0, 255, 0, 255}, {0, 0, 0, 0})});
  for (float a : {0.0f, 50.0f, 89.0f}) {
    At(a);
    EXPECT_EQ(Tint(), Color(0, 1, 0, 0)) << a;
  }
}

TEST_F(SkyTest, Sky_WithoutKeysOnlyAmbientAndScreenOverridesShow) {
  Keys({});
  // The tint and the intensity get marker values that no key or override here would produce, so
  // finding them unchanged proves that the sun left them alone.
  engine::RenderSettings::skybox()->SetColor("_Tint", {0.3f, 0.3f, 0.3f, 1});
  sun->mSunLight->SetIntensity(0.4f);
  auto o = Override(1);
  o->mOverrideSkyColor = o->mOverrideSunColor = o->mOverrideSunIntensity = o->mOverrideAmbientColor = true;
  o->mSkyColor = o->mSunColor = o->mAmbientColor = {255, 0, 0, 255};
  o->mSunIntensity = 2;
  sun->AddColorOverride(o);
  // An entry gets its current weight only in this update, so it must come before the colours are
  // computed.
  sun->UpdateColorOverrides(0.1f);
  At(60);
  EXPECT_EQ(Tint(), Color(0.3f, 0.3f, 0.3f, 1));
  EXPECT_EQ(sun->mSunLight->intensity(), 0.4f);
  EXPECT_EQ(sun->mSunLight->color(), sun->defaultSunlightColor);
  EXPECT_EQ(sun->GetCurrentAmbientColor(Color::white()), Color(1, 0, 0, 1));

  // With a key, the same override shows on the sky, the sun light and its intensity.
  Keys({Key(0, {0, 0, 255, 255}, {0, 0, 0, 0})});
  At(60);
  EXPECT_EQ(Tint(), Color(1, 0, 0, 1));
  EXPECT_EQ(sun->mSunLight->intensity(), 2);
  EXPECT_EQ(sun->mSunLight->color(), Color(1, 0, 0, 1));
}

// Entries are laid over the base from the lowest priority to the highest. In the last case half
// red over black gives 0.5 red, then half green over that gives 0.25 red and 0.5 green. The other
// way round, red would be the stronger.
TEST_F(SkyTest, Overrides_BlendByWeightInPriorityOrder) {
  const Color base{0, 0, 0, 1};
  auto sky = [](std::shared_ptr<LightOverride> o, ColorSerialized c) {
    o->mOverrideSkyColor = true;
    o->mSkyColor = c;
    return o;
  };
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<LightOverride>> added;  // in this order
    Color expected;
  } cases[] = {
      {"half weight: halfway", {sky(Override(1, 0.5f), {255, 0, 0, 255})}, {0.5f, 0, 0, 1}},
      {"a weight above 1 acts as 1", {sky(Override(1, 3), {255, 0, 0, 255})}, {1, 0, 0, 1}},
      {"a negative weight as 0", {sky(Override(1, -2), {255, 0, 0, 255})}, {0, 0, 0, 1}},
      {"equal priority: the later one on top",
       {sky(Override(1), {255, 0, 0, 255}), sky(Override(1), {0, 255, 0, 255})},
       {0, 1, 0, 1}},
      {"a higher priority wins though added first",
       {sky(Override(5), {0, 0, 255, 255}), sky(Override(1), {0, 255, 0, 255})},
       {0, 0, 1, 1}},
      {"the lower at half under the upper at half",
       {sky(Override(1, 0.5f), {255, 0, 0, 255}), sky(Override(2, 0.5f), {0, 255, 0, 255})},
       {0.25f, 0.5f, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sun->mLightAndColorOverrides.clear();
    for (const auto& o : c.added) sun->AddColorOverride(o);
    sun->UpdateColorOverrides(0.1f);
    const Color got = sun->GetCurrentSkyColor(base);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
    EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
    EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
  }
  // The intensity and the sun's colour blend the same way, from the world's intensity.
  sun->mLightAndColorOverrides.clear();
  auto bright = Override(1, 0.5f);
  bright->mOverrideSunIntensity = true;
  bright->mSunIntensity = 1.8f;
  sun->AddColorOverride(bright);
  sun->UpdateColorOverrides(0.1f);
  // Half of the way from the world's 0.8 to the override's 1.8 is 1.3.
  EXPECT_NEAR(sun->GetCurrentIntensity(), 0.8f + 0.5f, 1e-5f);
}

// The blend-out comes after the duration, so an entry lives for the sum of both: 2 + 1 = 3 s in
// the first case. In the second the blend-in outlasts everything, and at 1.25 s the weight is
// still 1.25 / 2 = 0.625, although the blend-out time has begun.
TEST_F(SkyTest, Overrides_WeightOverTheirLife) {
  struct Case {
    const char* what;
    float duration, blendIn, blendOut;
    std::vector<std::pair<float, float>> weights;  // after t seconds in total: weight (-1: removed)
  } cases[] = {
      {"in, hold, out", 2, 0.5f, 1, {{0.25f, 0.5f}, {1, 1}, {2.5f, 0.5f}, {3.05f, -1}}},
      {"a blend-in longer than the duration keeps rising", 1, 2, 0.5f, {{0.5f, 0.25f}, {1.25f, 0.625f}, {1.55f, -1}}},
      {"no blend-out: full to the end, gone right after", 1, 0, 0, {{0.5f, 1}, {1, 1}, {1.05f, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sun->mLightAndColorOverrides.clear();
    auto o = Override(1);
    o->mDuration = c.duration;
    o->mBlendInTime = c.blendIn;
    o->mBlendOutTime = c.blendOut;
    sun->AddColorOverride(o);
    float t = 0;
    for (auto [at, weight] : c.weights) {
      // The table holds total times, but the update takes the time since the last call, hence the
      // difference.
      sun->UpdateColorOverrides(at - t);
      t = at;
      if (weight < 0) {
        EXPECT_TRUE(sun->mLightAndColorOverrides.empty()) << at;
      } else {
        ASSERT_EQ(sun->mLightAndColorOverrides.size(), 1u) << at;
        EXPECT_NEAR(sun->mLightAndColorOverrides[0].mCurrentWeight, weight, 1e-5f) << at;
      }
    }
  }
  // Removing by a tag two entries share removes only the upper one.
  sun->mLightAndColorOverrides.clear();
  auto a = Override(1), b = Override(1);
  a->mTag = b->mTag = "tint";
  sun->AddColorOverride(a);
  sun->AddColorOverride(b);
  sun->RemoveColorOverride("tint");
  ASSERT_EQ(sun->mLightAndColorOverrides.size(), 1u);
  // The priorities are equal, so the later entry lies on top and is the one removed.
  EXPECT_EQ(sun->mLightAndColorOverrides[0].mOverride, a);
}

TEST_F(SkyTest, Overrides_AdvanceOnTheMenusButFreezeWhilePaused) {
  SetState(GS_LaunchScreen);
  auto o = Override(1);
  o->mDuration = 0.2f;
  o->mBlendOutTime = 0;
  sun->AddColorOverride(o);
  // Half a second of frames would outlive the 0.2 s override more than twice, so its survival
  // shows that the pause stopped its clock.
  engine::Time::SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(sun->mLightAndColorOverrides.size(), 1u);
  engine::Time::SetTimeScale(1);
  Frames(30);
  EXPECT_TRUE(sun->mLightAndColorOverrides.empty());
}

TEST_F(SunTest, Sun_AFadeAddedRightAfterInitIsNotAgedByTheTimeBeforeIt) {
  // A sun brought up a few seconds into the program, as the load sequence does.
  Frames(240);
  SetState(GS_LaunchScreen);
  engine::SceneObject* other = engine::Instantiate(*game->SunPivotPrefab);
  other->SetActive(true);
  SunPivot* late = other->GetComponent<SunPivot>();
  // Makes the new pivot the game's own before Init. Otherwise it would count as an extra one.
  game->SetSunPivot(late);
  {
    LogCapture quiet;
    late->Init();
  }
  auto fade = std::make_shared<LightOverride>();
  fade->mOverrideScreenColor = true;
  fade->mScreenColor = {255, 255, 255, 255};
  fade->mDuration = 1;
  fade->mBlendInTime = 0;
  late->AddColorOverride(fade);
  // Two frames should cost the fade about 0.03 s. If the 4 s that ran before Init were counted
  // too, the 1 s fade would already be gone.
  Frames(2);
  ASSERT_EQ(late->mLightAndColorOverrides.size(), 1u);
  EXPECT_GT(late->mLightAndColorOverrides[0].mTimeLeft, 0.9f);
}

TEST_F(SunTest, Sun_ASecondPivotOnlyComplains) {
  engine::SceneObject* other = engine::Instantiate(*game->SunPivotPrefab);
  other->SetActive(true);
  SunPivot* extra = other->GetComponent<SunPivot>();
  // The extra pivot is given a world as well, so a missing one cannot be why it stays still. Four
  // frames include two even ones, on which the game's own sun does step.
  extra->worldDef = game->worldDef;
  const engine::Quaternion before = other->transform().rotation();
  LogCapture cap;
  StartRun();
  Frames(4);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Uh oh, looks like there's an extra sunPivot!"));
  EXPECT_EQ(other->transform().rotation(), before);
}

}  // namespace
