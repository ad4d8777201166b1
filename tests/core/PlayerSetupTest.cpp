// [Core][Craft] Set-up for a world and a run, the camera modes, the intro, field-of-view changes, and the
// shipped ship and trail templates.
#include "CraftFixture.h"
#include <set>

#include "engine/scene/World.h"

namespace core_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Does no set-up of its own, since several tests have to change the world definition, the camera
// mode or the craft's references before the run starts.
class PlayerSetupTest : public CraftTest {};

TEST_F(PlayerSetupTest, Craft_Scale_ModelClampedControllerScaledInFull) {
  // The model is drawn at twice the scale, kept between 0.1 and 10: scale 10 would give 20 and is
  // held at 10, and 0.01 would give 0.02 and is raised to 0.1. The controller follows without
  // limits, with a height of 2 and a radius of 0.5 times the scale.
  struct Case {
    float scale, model, height, radius;
  } cases[] = {{1, 2, 2, 0.5f}, {10, 10, 20, 5}, {0.5f, 1, 1, 0.25f}, {0.01f, 0.1f, 0.02f, 0.005f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // Has to be set before the craft is made, because the sizes are taken from the definition at
    // that point.
    game->worldDef->playerDef.playerScale = c.scale;
    Player* p = FlyingCraft();
    engine::Transform* model = p->transform().Find("ShipPivot/playership");
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(model->localScale().x, c.model, 1e-5f);
    EXPECT_NEAR(p->character->height(), c.height, 1e-5f);
    EXPECT_NEAR(p->character->radius(), c.radius, 1e-5f);
    // Half the controller's height less the 1 it has at normal size: 0 at scale 1, 9 at scale 10
    // and -0.99 at scale 0.01.
    EXPECT_NEAR(p->scaleHeightOffset, c.scale * 2 * 0.5f - 1, 1e-5f);
    engine::DestroyImmediate(&p->gameObject());
  }
}

TEST_F(PlayerSetupTest, Craft_StartRound_PlacesTheCraftAndStartsAtFullCap) {
  FlatGround();
  game->roundStats->numJumpPowerups = 2;
  // With false the helper leaves the craft in its intro, so the values below are those the run
  // starts with.
  Player* p = FlyingCraft(false);
  EXPECT_TRUE(p->bRacing);
  EXPECT_FALSE(p->bDead);
  EXPECT_TRUE(p->bDoingIntro);
  EXPECT_EQ(game->mPlayer.Get(), p);
  EXPECT_FLOAT_EQ(p->mDesiredVelocity.x, 600);
  EXPECT_FLOAT_EQ(p->desiredFloatHeight, 2.6f);
  EXPECT_EQ(p->mCurrentPowerMeterLevel, 2);
  EXPECT_EQ(p->mCurrentLightLevel, 1);
  EXPECT_NEAR(p->transform().position().x, 0, 1e-4f);
  EXPECT_NEAR((p->transform().forward() - Vector3{1, 0, 0}).magnitude(), 0, 1e-5f) << "facing +x";
  EXPECT_NE(p->scriptComponent.Get(), nullptr);
  EXPECT_FALSE(p->mTurnJets->activeSelf()) << "no turning-jets ability";
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER));
  // The camera anchor in the default mode, with the world's offset and rotation.
  EXPECT_NEAR((p->mCameraRoot->localPosition() - Vector3{0, 3.157f, -15.66234f}).magnitude(), 0, 1e-4f);
  // Compared by angle because a quaternion and its negative describe the same rotation.
  EXPECT_NEAR(Quaternion::Angle(p->mCameraRoot->localRotation(), Quaternion::Euler(1.644791f, 0, 0)), 0, 1e-3f);
}

TEST_F(PlayerSetupTest, Craft_Intro_CameraWaitsThenSlidesOntoTheAnchorAndTheShipLevels) {
  FlatGround();
  Player* p = FlyingCraft(false);
  const Vector3 rigStart = rig->transform().position();
  // During the intro the craft holds its hover height, without gravity, and does not steer.
  Frames(1);
  EXPECT_NEAR(p->transform().position().y, H0(), 1e-3f);
  EXPECT_EQ(rig->transform().parent(), nullptr);
  // 10 units ahead of the camera (which started 20 behind): about 3 frames at 600 units/s.
  int frames = 0;
  // The limit of 200 frames turns an intro that never ends into a failed check instead of a hang.
  while (p->bDoingIntro && frames < 200) {
    Frames(1);
    ++frames;
    if (frames == 2) {
      EXPECT_EQ(rig->transform().position(), rigStart) << "the camera keeps its pose at first";
    }
  }
  EXPECT_FALSE(p->bDoingIntro);
  // About 3 frames of waiting and 60 of sliding make roughly 63; the tolerance of 3 takes up the
  // rounding at either end.
  EXPECT_NEAR(frames, 64, 3) << "a one-second slide after the wait";
  EXPECT_EQ(rig->transform().parent(), p->mCameraRoot.Get());
  EXPECT_NEAR((rig->transform().position() - p->mCameraRoot->position()).magnitude(), 0, 1e-2f);
  // Euler angles may read just under 360 for a ship that is almost level. Folding them to the
  // range around 0 turns 359.99 into -0.01, which passes.
  EXPECT_NEAR(Player::clamp180(p->mShipPivot->localEulerAngles().z), 0, 1e-2f) << "levelled out";
  // The distance counter measures from this position, so the stretch flown during the intro is not
  // added to the run's distance.
  EXPECT_NEAR(p->roundStats->prevXPos, p->transform().position().x, 1e-3f);
}

TEST_F(PlayerSetupTest, Craft_CameraModes_ToggleAndTheIntroAppliesFirstPerson) {
  FlatGround();
  // Set before the craft is made, so that the mode is already chosen when the run starts.
  game->currentCameraMode = CameraMode::FirstPerson;
  Player* p = FlyingCraft(false);
  // The run starts in the default pose whatever the option; the intro's end applies first person.
  EXPECT_TRUE(p->mShipPivot->gameObject().activeSelf());
  while (p->bDoingIntro) Frames(1);
  EXPECT_FALSE(p->mShipPivot->gameObject().activeSelf()) << "first person hides the ship";
  // First person puts the anchor 2 above and 4 ahead of the craft's origin, where the ship itself
  // would be in view if it were not hidden.
  EXPECT_NEAR((p->mCameraRoot->localPosition() - Vector3{0, 2, 4}).magnitude(), 0, 1e-5f);
  p->ToggleCameraMode();
  // The toggle writes the mode to the game state and not just to this craft.
  EXPECT_EQ(game->currentCameraMode, CameraMode::Default);
  EXPECT_TRUE(p->mShipPivot->gameObject().activeSelf());
  EXPECT_NEAR((p->mCameraRoot->localPosition() - Vector3{0, 3.157f, -15.66234f}).magnitude(), 0, 1e-4f);
  p->ToggleCameraMode();
  EXPECT_EQ(game->currentCameraMode, CameraMode::FirstPerson);
}

TEST_F(PlayerSetupTest, Craft_SkipIntro_StartsTwoChunksAheadAndTheSlideIsQuick) {
  FlatGround();
  Player* p = FlyingCraft(false);
  // Set only after the craft exists; the second StartRound is what reads it.
  game->worldDef->skipIntro = true;
  p->StartRound(game->roundStats, p->playerDef);
  EXPECT_NEAR(p->transform().position().x, 1920, 1e-3f);
  // Three frames are enough here, against about 64 for the full intro.
  Frames(3);
  EXPECT_FALSE(p->bDoingIntro);
  EXPECT_EQ(rig->transform().parent(), p->mCameraRoot.Get());
}

TEST_F(PlayerSetupTest, Craft_Fov_ChangesOverTimeANewRequestReplacesTheOldAndARunStartResets) {
  FlyingCraft();
  // A static shared by all craft, and the value that ResetFOV and a run's start go back to.
  Player::mCameraDefaultFOV = 55;
  player->ResetFOV();
  player->LerpCameraFov(65, 0.4f);
  Frames(11);  // the first step ran at the request: 12 of 24 steps
  EXPECT_NEAR(mainCamera->fieldOfView(), 60, 0.5f);
  // The boost's end replaces it: back to the default from wherever it got to.
  player->LerpCameraFov(55, 1.75f);
  // The change takes 1.75 s, or 105 frames, so 120 go past its end. The exact comparison holds
  // because the last step sets the target itself and leaves no rounding error.
  Frames(120);
  EXPECT_FLOAT_EQ(mainCamera->fieldOfView(), 55) << "the last step lands exactly";
  player->LerpCameraFov(70, 0);
  Frames(2);
  EXPECT_FLOAT_EQ(mainCamera->fieldOfView(), 55) << "a time of 0 changes nothing";
  mainCamera->SetFieldOfView(80);
  // Still pending when the run starts. StartRound has to stop it as well as set 55, or the next
  // frames would pull the view towards 90 again.
  player->LerpCameraFov(90, 1);
  player->StartRound(game->roundStats, player->playerDef);
  EXPECT_FLOAT_EQ(mainCamera->fieldOfView(), 55);
  Frames(10);
  EXPECT_FLOAT_EQ(mainCamera->fieldOfView(), 55) << "the run start stopped the change";
  // Moved away from the default first, so that the reset by SetVREnabled can be seen.
  mainCamera->SetFieldOfView(30);
  game->SetVREnabled(false);
  EXPECT_FLOAT_EQ(mainCamera->fieldOfView(), 55) << "switching VR off resets the field of view";
}

TEST_F(PlayerSetupTest, Craft_Cleanup_DetachesTheRigAndVisibilityHidesTheShip) {
  FlatGround();
  Player* p = FlyingCraft();
  // The rig has to hang from the craft first, or the detachment below would prove nothing.
  ASSERT_EQ(rig->transform().parent(), p->mCameraRoot.Get());
  const Vector3 where = rig->transform().position();
  p->CleanupRound();
  EXPECT_EQ(rig->transform().parent(), nullptr);
  // The rig changes its parent but keeps its place in the world, so the view does not jump when a
  // run is cleaned up.
  EXPECT_NEAR((rig->transform().position() - where).magnitude(), 0, 1e-3f) << "the rig stays where it is";
  p->SetVisible(false);
  EXPECT_FALSE(p->mShipPivot->gameObject().activeSelf());
  p->SetVisible(true);
  EXPECT_TRUE(p->mShipPivot->gameObject().activeSelf());
  // -1 asks for the default texture, while a number that is not known gives null.
  EXPECT_EQ(p->GetTextureFromInt(-1), p->defaultTexture);
  EXPECT_EQ(p->GetTextureFromInt(987654), nullptr);
}

TEST_F(PlayerSetupTest, Craft_MissingReferencesAreLoggedAndSkipped) {
  // The bare craft is used because both references have to be gone before InitGameMode and
  // StartRound look at them.
  player = MakeCraft();
  player->mGlowMesh = nullptr;
  // The second way for a reference to be missing: the object is destroyed and the handle to it is
  // left behind, instead of being set to null.
  engine::DestroyImmediate(player->mTurnJets.Get());
  engine::LogCapture cap;
  // Points at the playerDef inside the world definition but shares ownership of the whole, so the
  // world definition lives as long as this pointer does.
  const std::shared_ptr<PlayerDefinition> def(game->worldDef, &game->worldDef->playerDef);
  player->InitGameMode(def);
  player->StartRound(game->roundStats, def);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "mGlowMesh was null!"));
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "mTurnJets were null!"));
  // A missing part costs only its own effect; the run starts all the same.
  EXPECT_TRUE(player->bRacing);
}

// The shipped scene: a ship template for each store ship and a trail template for each store trail.
TEST(CraftTemplates, Craft_Scene_ShipsAndTrailsForEveryStoreEntry) {
  // This test has no fixture, so it clears the state that GameState keeps for the whole process
  // before it loads a scene.
  GameState::ResetProcessState();
  engine::World world;
  engine::PhysicsWorld physics(&world);
  engine::LogCapture cap;
  // A negative result means that the scene could not be loaded.
  ASSERT_GE(world.LoadScene("Main"), 0);
  EXPECT_FALSE(cap.Contains(engine::LogLevel::Warning, "")) << "the scene loads cleanly";
  GameState* game = world.FindObjectOfType<GameState>();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->mPlayerPrefab.size(), 6u);
  ASSERT_EQ(game->mTrailPrefabs.size(), 5u);
  ASSERT_TRUE(game->mPlayerStartPoint);
  std::set<std::string> names;
  for (const auto& tmpl : game->mPlayerPrefab) {
    ASSERT_TRUE(tmpl);
    EXPECT_FALSE(tmpl->activeSelf()) << "templates stay hidden";
    // The checks are made on a copy, as a run would use one, since the template itself stays
    // hidden.
    engine::SceneObject* copy = engine::Instantiate(*tmpl);
    Player* p = copy->GetComponent<Player>();
    ASSERT_NE(p, nullptr);
    names.insert(p->shipName);
    EXPECT_EQ(copy->layer(), Player::LAYER_PLAYER);
    ASSERT_TRUE(p->mShipPivot);
    // A reference that still led to the template would move the hidden original instead of the
    // copy. The camera anchor is checked for the same reason.
    EXPECT_TRUE(p->mShipPivot->IsChildOf(&copy->transform())) << "references point into the copy";
    EXPECT_TRUE(p->mCameraRoot && p->mCameraRoot->IsChildOf(&copy->transform()));
    EXPECT_NE(copy->transform().Find("ShipPivot/playership"), nullptr);
    EXPECT_NE(copy->GetComponent<engine::CharacterController>(), nullptr);
    // The lowest power step slows the craft below its stall speed, so a run after sunset ends.
    ASSERT_FALSE(p->mPowerMeterLevels.empty());
    // front() needs at least one entry, which is why the list is asserted not to be empty first.
    EXPECT_LT(p->mPowerMeterLevels.front().mSpeedScale, 0.1f);
    EXPECT_GT(p->accel, 0);
    EXPECT_GE(p->absoluteMaxSpeed, 600);
  }
  // The set drops duplicates, so two templates sharing a shipName would leave fewer than six.
  EXPECT_EQ(names.size(), 6u) << "six different ships";
  for (const auto& t : game->mTrailPrefabs) EXPECT_TRUE(t);
}

}  // namespace
}  // namespace core_test
