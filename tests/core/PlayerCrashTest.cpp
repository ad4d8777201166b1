// [Core][Craft][Crash] Contacts with buildings, death, the end of a run and the death screenshot.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "CraftFixture.h"
#include "engine/io/File.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Texture.h"
#include "world/SpawnObjectInfo.h"

namespace core_test {
namespace {

using engine::Vector3;

// Flies a craft over flat ground and brings it into contact with boxes tagged as buildings. Some
// tests let it really fly into a wall; others pass a hand-made hit to OnControllerColliderHit,
// which fixes the angle, offset and speed exactly. Restart begins a new run on the same craft, so
// the tables can go through several deaths and also show that nothing of one run leaks into the
// next.
class CrashTest : public CraftTest {
protected:
  void SetUp() override {
    CraftTest::SetUp();
    {
      // As the load sequence does: the screen manager set up by the game, which then leaves the end-of-run
      // screen to the craft.
      engine::LogCapture quiet;
      screens->Init();
    }
    FlatGround();
    FlyingCraft();
    // Contacts in the first 10 units of a run are ignored, so the tests start well beyond them.
    game->roundStats->distance = 100;
  }

  engine::SceneObject* Building(Vector3 min, Vector3 max) {
    engine::SceneObject* o = Box(min, max);
    o->SetTag(WorldSpawnManager::TAG_BUILDINGS);
    // Pushes the new box into the physics world at once, so a query made before the next frame
    // already finds it.
    mPhysics->SyncTransforms();
    return o;
  }
  // A wall across the way, starting `ahead` units in front of the craft.
  engine::SceneObject* WallAhead(float ahead, float height = 100) {
    // Measured from where the craft is now, so call this after any Restart or flight. The wall is
    // 400 units wide, too wide to be missed sideways.
    const float x = player->transform().position().x;
    return Building({x + ahead, 0, -200}, {x + ahead + 10, height, 200});
  }
  // What the controller reports when it touches o at a point offset from the craft's centre.
  engine::ControllerColliderHit Hit(engine::SceneObject* o, Vector3 offset, Vector3 normal) {
    engine::ControllerColliderHit h;
    h.controller = player->character.Get();
    // The object must carry a BoxCollider, as those made by Box and Building do. The offset is in
    // world axes and does not turn with the craft.
    h.collider = o->GetComponent<engine::BoxCollider>();
    h.point = player->transform().position() + offset;
    h.normal = normal;
    return h;
  }
  // A fresh run on the same craft, flown a few frames.
  void Restart() {
    engine::LogCapture quiet;
    player->StartRound(game->roundStats, player->playerDef);
    SetState(GS_Playing);
    Frames(3);
    // Set last, after the new round and its frames, so that contacts count again whatever distance
    // those left behind.
    game->roundStats->distance = 100;
  }
  bool Visible() const { return player->mShipPivot->gameObject().activeSelf(); }
  int DeathPivots() const {
    int n = 0;
    engine::Transform& t = player->transform();
    // Looks at direct children only; each comparison adds 0 or 1. More than one would mean that a
    // death sequence was started twice or survived a restart.
    for (int i = 0; i < t.childCount(); ++i) n += t.GetChild(i)->gameObject().name() == "DeathSequenceObject";
    return n;
  }
};

TEST_F(CrashTest, Contacts_FilterTable) {
  // Both boxes lie thousands of units behind the craft, so it cannot really touch them. They only
  // supply a tag and a collider for the hand-made hits.
  engine::SceneObject* building = Building({-5000, 0, 1000}, {-4000, 10, 1100});
  engine::SceneObject* plain = Box({-5000, 0, 1200}, {-4000, 10, 1300});
  // For a unit normal, y is the cosine of its angle from the vertical: about 0.777 at 39 degrees
  // and 0.755 at 41. The two rows close in on the limit between roof and wall from either side.
  const float s39 = std::sin(39 * engine::Mathf::Deg2Rad), c39 = std::cos(39 * engine::Mathf::Deg2Rad);
  const float s41 = std::sin(41 * engine::Mathf::Deg2Rad), c41 = std::cos(41 * engine::Mathf::Deg2Rad);
  struct Case {
    const char* what;
    Vector3 normal;
    bool tagged;
    double distance;
    bool dead, portal;
    bool counts;
  } cases[] = {
      {"a wall of a building", {0, 0, -1}, true, 100, false, false, true},
      {"a roof", {0, 1, 0}, true, 100, false, false, false},
      {"39 degrees from vertical is a roof", {0, c39, -s39}, true, 100, false, false, false},
      {"41 degrees from vertical is a wall", {0, c41, -s41}, true, 100, false, false, true},
      {"the first 10 units of a run", {0, 0, -1}, true, 10, false, false, false},
      {"just past 10 units", {0, 0, -1}, true, 10.5, false, false, true},
      {"not tagged as a building", {0, 0, -1}, false, 100, false, false, false},
      {"a dead craft", {0, 0, -1}, true, 100, true, false, false},
      {"entering a portal", {0, 0, -1}, true, 100, false, true, false},
  };
  // The 20 along z points at the wall touched on that side, so a contact that counts has some
  // speed to take away.
  const Vector3 v0{100, 0, 20};
  engine::LogCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, as the factor builds up over contacts and would otherwise make an
    // ignored one look counted.
    player->stuckFactor = 0;
    player->mDesiredVelocity = v0;
    player->bDead = c.dead;
    player->enteringPortal = c.portal;
    game->roundStats->distance = c.distance;
    player->OnControllerColliderHit(Hit(c.tagged ? building : plain, {0, 0, 1}, c.normal));
    // A counted contact must do both, raise the stuck factor and change the velocity; an ignored
    // one must do neither.
    EXPECT_EQ(player->stuckFactor > 0, c.counts);
    EXPECT_EQ(player->mDesiredVelocity != v0, c.counts);
    player->bDead = false;
    player->enteringPortal = false;
  }
  EXPECT_FALSE(player->Dead()) << "a sideways touch never kills";
}

TEST_F(CrashTest, Contacts_GlanceTakesFortyPercentOfTheSpeedTowardTheWallAndClampsTheClimb) {
  engine::SceneObject* building = Building({-5000, 0, 1000}, {-4000, 10, 1100});
  struct Case {
    const char* what;
    Vector3 offset;  // where the wall was touched, from the craft's centre
    Vector3 before, after;
  } cases[] = {
      {"wall on the left", {0, 0, 1}, {100, 0, 20}, {100, 0, 12}},
      {"wall on the right", {0, -0.3f, -1}, {100, 0, -20}, {100, 0, -12}},
      {"a diagonal wall", {1, 0, 1}, {100, 0, 0}, {80, 0, -20}},
      {"a climb under the jump impulse stays", {0, 0, 1}, {100, 50, 20}, {100, 50, 12}},
      {"a climb over the jump impulse is clamped", {0, 0, 1}, {100, 150, 20}, {100, 100, 12}},
  };
  engine::LogCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->stuckFactor = 0;
    player->mDesiredVelocity = c.before;
    // The normal points from the wall back to the craft and is kept horizontal, so no row can be
    // mistaken for a roof.
    const Vector3 n = Vector3{-c.offset.x, 0, -c.offset.z}.normalized();
    player->OnControllerColliderHit(Hit(building, c.offset, n));
    EXPECT_NEAR(player->mDesiredVelocity.x, c.after.x, 1e-2f);
    EXPECT_NEAR(player->mDesiredVelocity.y, c.after.y, 1e-2f);
    EXPECT_NEAR(player->mDesiredVelocity.z, c.after.z, 1e-2f);
  }
  EXPECT_FALSE(player->Dead());
}

TEST_F(CrashTest, Contacts_HeadOnIntoAWallCrashesAndEndsTheRun) {
  WallAhead(40);
  engine::LogCapture quiet;
  // Gives the craft two seconds to cover 40 units and stops at the first dead frame, so a missed
  // crash fails below instead of looping forever.
  for (int i = 0; i < 120 && !player->Dead(); ++i) Frames(1);
  ASSERT_TRUE(player->Dead());
  Frames(2);
  EXPECT_EQ(game->CurrentState(), GS_GameOver);
  EXPECT_EQ(player->DeathMethod(), "") << "a box with no object definition names nothing";
  EXPECT_FALSE(Visible()) << "the wreck is hidden";
  // This is a physics setting for whole layers, not for one craft. If a restart did not undo it,
  // every later run would pass through buildings.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER));
  EXPECT_LE(player->mDesiredVelocity.magnitude(), 50.001f) << "capped for the death camera";
  Restart();
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(GameState::LAYER_BUILDINGS, Player::LAYER_PLAYER))
      << "the next run collides again";
  EXPECT_TRUE(Visible());
  EXPECT_EQ(DeathPivots(), 0) << "the death swing goes with the next run";
}

TEST_F(CrashTest, Contacts_ShallowGlancesAlongAWallSlowButDoNotKill) {
  Frames(60);
  // Read after a second of flight, so the corridor is built around the craft's present position,
  // starting 10 units behind it.
  const float x = player->transform().position().x;
  // A corridor as wide as the craft: steering pushes it into one side wall the whole way.
  Building({x - 10, 0, 1.6f}, {x + 4000, 100, 20});
  Building({x - 10, 0, -20}, {x + 4000, 100, -1.6f});
  player->OverrideSteering(1);
  engine::LogCapture quiet;
  // Zeroed so that any later positive value must come from a scrape inside the corridor.
  player->mLastGlanceTime = 0;
  Frames(120);
  EXPECT_FALSE(player->Dead());
  EXPECT_GT(player->mLastGlanceTime, 0) << "the scrapes count";
  // 500 units in 120 frames, or two seconds, is an average of over 250 a second, so the scraping
  // has not brought the craft to a crawl.
  EXPECT_GT(player->transform().position().x, x + 500) << "it scraped along at speed";
}

TEST_F(CrashTest, Contacts_RepeatedSidewaysContactsTestForAWallAhead) {
  engine::SceneObject* building = Building({-5000, 0, 1000}, {-4000, 10, 1100});
  engine::LogCapture quiet;
  // Restores the velocity before each contact, so every one is the same glance. No frame runs
  // between calls, so the stuck factor cannot decay.
  auto sideways = [&] {
    player->mDesiredVelocity = {100, 0, 20};
    player->OnControllerColliderHit(Hit(building, {0, 0, 1}, {0, 0, -1}));
  };
  // No wall ahead: however stuck, it glances.
  for (int i = 0; i < 5; ++i) sideways();
  EXPECT_FALSE(player->Dead());

  player->stuckFactor = 0;
  WallAhead(3);
  for (int i = 0; i < 3; ++i) {
    sideways();
    EXPECT_FALSE(player->Dead()) << "contact " << i + 1 << ": stuck factor " << player->stuckFactor;
  }
  // The third contact leaves about 0.3 but did not kill, because it started from 0.2, which is not
  // above the limit. It is the factor left by earlier contacts that decides, so the fourth is the
  // first to look ahead.
  ASSERT_GT(player->stuckFactor, 0.2f);
  sideways();
  EXPECT_TRUE(player->Dead()) << "the fourth contact found the wall ahead";
}

TEST_F(CrashTest, Contacts_RepeatedContactsOnConsecutiveFramesBecomeACrash) {
  engine::SceneObject* building = Building({-5000, 0, 1000}, {-4000, 10, 1100});
  // Otherwise the craft would cover the 3 units to the wall by itself and die from a real head-on
  // hit.
  player->bRacing = false;  // holds the craft where it is, gravity aside
  player->mDesiredVelocity = Vector3::zero();
  WallAhead(3);
  engine::LogCapture quiet;
  int crashedAt = -1;
  for (int i = 0; i < 10 && crashedAt < 0; ++i) {
    Frames(1);
    // Set just for the reported contact, which needs speed toward the wall, and zeroed again
    // before the next frame can move the craft.
    player->mDesiredVelocity = {100, 0, 20};
    player->OnControllerColliderHit(Hit(building, {0, 0, 1}, {0, 0, -1}));
    // Only the reported contacts: the craft itself must not fly into the wall ahead.
    player->mDesiredVelocity = Vector3::zero();
    if (player->Dead()) crashedAt = i + 1;
  }
  // +0.1 a contact, less a frame's time a frame: above 0.2 from the fourth frame.
  EXPECT_EQ(crashedAt, 4);
}

TEST_F(CrashTest, Death_MessageTable) {
  struct Case {
    std::string method, message;
  } cases[] = {
      {"", "Death: Inevitable, yet unexpected."},
      {"Spire", "\nMethod of death: \nSpire"},
      {"Glass Tower", "\nMethod of death: \nGlass Tower"},
  };
  // An empty method selects the general message; any other text is appended unchanged, spaces
  // included.
  for (const Case& c : cases) EXPECT_EQ(Player::DeathMessage(c.method), c.message) << c.method;
}

TEST_F(CrashTest, Death_ACrashNamesTheBuildingsDefinition) {
  game->worldDef->ObjectDefinitions.resize(2);
  // A definition may have no name at all, which has to end up as an empty death method and not as
  // a failure.
  game->worldDef->ObjectDefinitions[0].name = std::nullopt;
  game->worldDef->ObjectDefinitions[1].name = "Spire";
  // The manager gets a plain pointer; the game keeps ownership of the definitions.
  manager->worldDef = game->worldDef.get();
  struct Case {
    const char* what;
    int32_t classIdx;  // -2: the object has no spawn script
    std::string method;
  } cases[] = {
      {"a named definition", 1, "Spire"},
      {"a definition without a name", 0, ""},
      {"no definition at all", -2, ""},
  };
  engine::LogCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comes before the wall is made, as the wall is placed relative to the craft and the restart
    // flies a few frames.
    Restart();
    engine::SceneObject* wall = WallAhead(3);
    // classIdx is an index into ObjectDefinitions, so 1 leads to "Spire". The -2 is this table's
    // own mark and never reaches a script.
    if (c.classIdx != -2) wall->AddComponent<SpawnObjectScriptBase>()->classIdx = c.classIdx;
    player->mDesiredVelocity = {100, 0, 0};
    // Speed, offset and normal all lie along x, so this is head-on and kills at the first contact,
    // without any stuck factor built up.
    player->OnControllerColliderHit(Hit(wall, {1, 0, 0}, {-1, 0, 0}));
    ASSERT_TRUE(player->Dead());
    EXPECT_EQ(player->DeathMethod(), c.method);
    // The wall has to go before the next row, whose restarted craft would otherwise fly straight
    // into it.
    engine::Destroy(wall);
    Frames(2);
  }
  // The stall and the debug key name nothing.
  Restart();
  player->Die();
  EXPECT_EQ(player->DeathMethod(), "");
}

TEST_F(CrashTest, EndOfRun_OrderOfACrash) {
  // The probe counts the clicks that reach the object of this name, which stands in for the
  // end-of-run screen.
  CodeEventProbe* screen = engine::SceneObject::Create("DeathScreen_Activate")->AddComponent<CodeEventProbe>();
  game->roundStats->trisCollected = 7;
  const int32_t trisBefore = game->GetTriCount();
  WallAhead(40);
  engine::LogCapture quiet;
  std::vector<std::string> log;
  // Holds the first frame in which each event was seen, with -1 for not yet. The index is the one
  // passed to mark.
  std::array<int, 5> at{};
  at.fill(-1);
  // Records only the first sighting. Events seen in one frame are logged in the order of the calls
  // below, so that order is part of the expected result.
  auto mark = [&](int i, bool now, const char* what, int frame) {
    if (now && at[static_cast<size_t>(i)] < 0) {
      at[static_cast<size_t>(i)] = frame;
      log.push_back(what);
    }
  };
  float overAt = 0;
  for (int f = 0; f < 500; ++f) {
    Frames(1);
    mark(0, player->Dead(), "dead", f);
    // Must stay above the next mark, which fills at[1] and would make this condition false before
    // the time was taken.
    if (at[1] < 0 && game->CurrentState() == GS_GameOver) overAt = engine::Time::time();
    mark(1, game->CurrentState() == GS_GameOver, "game over", f);
    mark(2, game->GetTriCount() != trisBefore, "tris added", f);
    mark(3, screen->clicks > 0, "end-of-run screen", f);
    mark(4, player->ReadyToRestart(), "ready to restart", f);
    // Checked in every frame, so tris added twice are caught even if a later step were to correct
    // the total.
    EXPECT_LE(game->GetTriCount(), trisBefore + 7) << "frame " << f;
  }
  EXPECT_EQ(log, (std::vector<std::string>{"dead", "game over", "tris added", "end-of-run screen", "ready to restart"}))
      << "dead, game over and the tris come in one frame; the log keeps that frame's order of checks";
  EXPECT_EQ(at[1], at[0]) << "the game is over at the end of the crash's frame";
  EXPECT_EQ(at[2], at[1]);
  // 1.5 s at 60 frames a second is 90 frames; one frame of slack allows for rounding in the summed
  // frame times.
  EXPECT_NEAR(at[3] - at[1], 90, 1) << "1.5 s later the end-of-run screen is asked for";
  EXPECT_EQ(at[4], at[3]);
  EXPECT_EQ(game->GetTriCount(), trisBefore + 7) << "added once";
  EXPECT_EQ(screen->clicks, 1);
  EXPECT_FALSE(player->bRacing);
  EXPECT_EQ(DeathPivots(), 1);
  EXPECT_EQ(player->mDesiredVelocity, Vector3::zero()) << "the death camera has run out";
  EXPECT_EQ(player->mCamera->parent()->gameObject().name(), "DeathSequenceObject");
  // The cast cuts off the fraction: 12.9 seconds count as 12.
  EXPECT_EQ(player->LatestRoundTime(), static_cast<int32_t>(overAt - game->roundStats->roundStartTime))
      << "whole seconds from the run's start to the game over";
}

TEST_F(CrashTest, EndOfRun_ACrashASunsetAndAGameOverEventInOneFrameEndTheRunOnce) {
  using Road = std::function<void(Player*)>;
  // Each road is one way for a run to end. They are called back to back with no frame in between,
  // so all of them arrive before the game can handle the first.
  const Road crash = [](Player* p) { p->Die("Spire"); };
  const Road sunset = [](Player* p) { p->NotifySunWentDown(); };
  const Road event = [](Player* p) { p->ForceGameOver("The world says it is over"); };
  struct Case {
    const char* what;
    std::vector<Road> roads;
  } cases[] = {
      {"crash, sunset, event", {crash, sunset, event}},
      {"sunset, event, crash", {sunset, event, crash}},
      {"event, crash, sunset", {event, crash, sunset}},
      {"crash twice", {crash, crash}},
  };
  CodeEventProbe* screen = engine::SceneObject::Create("DeathScreen_Activate")->AddComponent<CodeEventProbe>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    screen->clicks = 0;
    game->roundStats->trisCollected = 3;
    // Read again for each row, since the total carries over and grows by 3 with every run.
    const int32_t trisBefore = game->GetTriCount();
    engine::LogCapture quiet;
    // Started after Restart, so calls made while setting up the new run are not counted.
    CallJournal::Begin();
    for (const Road& road : c.roads) road(player);
    // 2.5 seconds, long enough to pass the 1.5 s wait for the end-of-run screen and to expose a
    // second request soon after it.
    Frames(150);
    const std::vector<std::string> calls = CallJournal::End();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "VantorScreen_GameOver.NotifyRoundFinished"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Player.EndRound"), 1);
    EXPECT_EQ(game->GetTriCount(), trisBefore + 3);
    EXPECT_EQ(screen->clicks, 1);
    EXPECT_EQ(DeathPivots(), 1);
    EXPECT_EQ(game->CurrentState(), GS_GameOver);
  }
}

TEST_F(CrashTest, EndOfRun_TheSunsetAndAGameOverEventSkipTheDeathSequence) {
  struct Case {
    const char* what;
    std::function<void(Player*)> end;
  } cases[] = {
      {"sunset", [](Player* p) { p->NotifySunWentDown(); }},
      {"game-over event", [](Player* p) { p->ForceGameOver("Over"); }},
  };
  CodeEventProbe* screen = engine::SceneObject::Create("DeathScreen_Activate")->AddComponent<CodeEventProbe>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    screen->clicks = 0;
    engine::LogCapture quiet;
    c.end(player);
    // Two seconds, past the 1.5 s delay, so the end-of-run screen has been asked for by now.
    Frames(120);
    EXPECT_TRUE(Visible()) << "no explosion: the craft stays in view";
    EXPECT_EQ(player->DeathMethod(), "");
    EXPECT_EQ(DeathPivots(), 1) << "the death camera still swings";
    EXPECT_EQ(screen->clicks, 1);
    // Both rows expect the same 10 degrees above the default, so the widening must not add up to
    // 20 over two runs.
    EXPECT_FLOAT_EQ(mainCamera->fieldOfView(), Player::mCameraDefaultFOV + 10);
  }
}

TEST_F(CrashTest, DeathScreenshot_IsTheScreenAsAnOpaquePngAtTheEndgamePath) {
  const std::string path = GameState::ENDGAME_SCREENSHOT_PATH();
  engine::LogCapture cap;
  // With nothing captured, writing must only warn and leave no file behind. This has to run first,
  // before the test itself creates one.
  player->WriteDeathScreenshot();
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "no death screenshot"));
  EXPECT_FALSE(engine::FileExists(path));

  player->CaptureDeathScreenshot();
  ASSERT_TRUE(player->deathScreenshot);
  EXPECT_EQ(player->deathScreenshot->width(), engine::Screen::width());
  EXPECT_EQ(player->deathScreenshot->height(), engine::Screen::height());
  EXPECT_FALSE(player->deathScreenshot->mipmaps());
  player->WriteDeathScreenshot();
  EXPECT_FALSE(player->deathScreenshot) << "the texture goes once written";
  const std::optional<std::string> bytes = engine::ReadFile(path);
  ASSERT_TRUE(bytes);
  // Begins as a single pixel and takes its size from the loaded file, so the size checks below
  // test the PNG and not this constructor.
  engine::Texture2D read(1, 1);
  ASSERT_TRUE(read.LoadImage(*bytes));
  EXPECT_EQ(read.width(), engine::Screen::width());
  EXPECT_EQ(read.height(), engine::Screen::height());
  // Full alpha in the corner pixel shows that transparency in the frame buffer did not get into
  // the picture.
  EXPECT_EQ(read.GetPixel32(0, 0).a, 255);

  player->CaptureDeathScreenshot();
  // Drops the texture without writing it, the way out for a screenshot that is not wanted.
  player->DiscardDeathScreenshot();
  EXPECT_FALSE(player->deathScreenshot);
  player->CaptureDeathScreenshot();
  Restart();
  EXPECT_FALSE(player->deathScreenshot) << "the next run's clean-up discards it";
}

}  // namespace
}  // namespace core_test
