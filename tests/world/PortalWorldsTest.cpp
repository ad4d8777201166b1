// [World][Content] The built-in portal worlds and the credits, flown by the scripted pilot: each world's own
// kind of challenge does what it is for, and the credits show every credit in the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "ScriptedPilot.h"
#include "core/SunPivot.h"
#include "engine/render/TextMesh.h"
#include "progression/PurchaseInventorySave.h"
#include "world/GameEventAssetLibrary.h"
#include "world/SpawnObjectScriptBase.h"

namespace field_test {
namespace {

class PortalWorldFlight : public FieldTest {
protected:
  // The world's run from its start, the craft steered by the pilot; false (with a failure) when it does not
  // start. Error lines from the load on are kept in `errors`.
  bool Begin(const std::string& name) {
    if (!MountGameHud()) return false;
    PurchaseInventorySave::Init();
    log = std::make_unique<engine::LogCapture>();
    std::shared_ptr<WorldDefinition> w = FieldFlight::LoadWorld(name);
    if (!w || !FieldFlight::StartRun(*game, w, 1234)) {
      ADD_FAILURE() << name << " does not load or start";
      return false;
    }
    engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
    craft()->SetEnabled(true);
    return true;
  }
  void Fly(int frames) {
    for (int i = 0; i < frames && !craft()->Dead(); ++i) Step();
  }
  void Step() {
    pilot.Steer(*craft());
    FlyFrames(1);
  }
  void ExpectNoErrors(const std::string& name) {
    for (const engine::LogLine& l : log->Lines())
      if (l.level == engine::LogLevel::Error) ADD_FAILURE() << name << ": " << l.text;
  }
  // The spawned objects of one of the world's object definitions, where they stand now.
  std::map<SpawnObjectScriptBase*, engine::Vector3> Spawned(int32_t classIdx) {
    std::map<SpawnObjectScriptBase*, engine::Vector3> at;
    for (SpawnObjectScriptBase* s : mWorld->FindObjectsOfType<SpawnObjectScriptBase>())
      if (s->classIdx == classIdx) at[s] = s->transform().position();
    return at;
  }

  ScriptedPilot pilot;
  std::unique_ptr<engine::LogCapture> log;
};

// Each portal world and the credits play a track of their own, one the asset library makes.
TEST_F(PortalWorldFlight, EachPortalWorldPlaysItsOwnTrack) {
  std::set<std::string> clips;
  for (const char* name : {"Void", "skycity", "fish", "trees", "SunrisePortal", "Credits"}) {
    engine::LogCapture quiet;
    std::shared_ptr<WorldDefinition> w = FieldFlight::LoadWorld(name);
    ASSERT_TRUE(w) << name;
    EXPECT_TRUE(w->overrideMusic) << name;
    const std::string id = w->overrideMusicId.value_or("");
    std::shared_ptr<engine::AudioClip> clip = game->mAssetLibrary->FindMusicClip(id);
    ASSERT_TRUE(clip) << name << " names \"" << id << "\"";
    EXPECT_EQ(clip->name(), "Music/" + id) << name;
    EXPECT_TRUE(clips.insert(clip->name()).second) << name << " shares " << clip->name();
  }
  EXPECT_FALSE(clips.count("Music/WorldTheme"));
}

// Each credit as the sky shows it; the first line of its text.
const std::vector<std::string> kCredits = {
    "Sunward", "Made by its small studio's founding engineers", "SDL2", "OpenGL and GLEW", "Bullet",
    "OpenAL Soft", "pugixml", "nlohmann-json", "protobuf", "libcurl", "OpenSSL", "Dear ImGui", "stb",
    "DejaVu fonts"};

// Flown from its start, Credits shows every credit in the sky within its first region, in order, and the run
// goes on into the next region.
TEST_F(PortalWorldFlight, Credits_EveryCreditIsShownInTheSkyDuringAFlight) {
  ASSERT_TRUE(Begin("Credits"));
  std::vector<std::string> shown;
  std::set<std::string> seen;
  for (int frame = 0; frame < 60 * 120 && manager()->currentStage < 1 && !craft()->Dead(); ++frame) {
    Step();
    for (engine::TextMesh* t : mWorld->FindObjectsOfType<engine::TextMesh>())
      if (!t->text().empty() && seen.insert(t->text()).second) shown.push_back(t->text());
  }
  EXPECT_FALSE(craft()->Dead() && !craft()->sunWentDownThisRound) << "crashed at " << craft()->Distance() << " m";
  EXPECT_GE(manager()->currentStage, 1) << "the first region ends";
  std::vector<std::string> credits;
  for (const std::string& s : shown)
    if (std::find(kCredits.begin(), kCredits.end(), s) != kCredits.end()) credits.push_back(s);
  EXPECT_EQ(credits, kCredits) << "every credit, once each, in order";

  ExpectNoErrors("Credits");
}

// Undersea's coral sways across the flight: a pillar the craft comes upon moves sideways by most of its
// reach within a swing, and comes back.
TEST_F(PortalWorldFlight, Undersea_PillarsSwayAcrossTheFlight) {
  ASSERT_TRUE(Begin("fish"));
  Fly(60 * 6);
  const auto before = Spawned(0);  // "Coral"
  ASSERT_GT(before.size(), 5u);
  float widest = 0;
  for (int i = 0; i < 90; ++i) {
    Step();
    for (const auto& [s, p] : Spawned(0))
      if (auto it = before.find(s); it != before.end() && std::abs(p.x - it->second.x) < 1)
        widest = std::max(widest, std::abs(p.z - it->second.z));
  }
  EXPECT_GT(widest, 20) << "the reach is 30 each way";
  EXPECT_LE(widest, 61);
  ExpectNoErrors("fish");
}

// Sunrise's sun climbs through the flight instead of setting.
TEST_F(PortalWorldFlight, Sunrise_TheSunRises) {
  ASSERT_TRUE(Begin("SunrisePortal"));
  SunPivot* sun = game->sunPivot();
  ASSERT_NE(sun, nullptr);
  // Past the few degrees the run's start adds.
  Fly(60 * 6);
  const float start = sun->SunAngle();
  Fly(60 * 20);
  EXPECT_FALSE(craft()->Dead());
  EXPECT_LT(sun->SunAngle(), start - 0.5f) << "from " << start;
  ExpectNoErrors("SunrisePortal");
}

// The forest's canopies shade a craft flying among the trees (off the open chunk-edge lane).
TEST_F(PortalWorldFlight, Forest_CanopiesShadeTheCraft) {
  ASSERT_TRUE(Begin("trees"));
  Fly(60 * 3);
  PlaceCraft(craft()->transform().position().x, 480);
  int shaded = 0, frames = 0;
  for (; frames < 60 * 8 && !craft()->Dead(); ++frames) {
    Step();
    shaded += game->sunPivot()->InShadow() ? 1 : 0;
  }
  EXPECT_GT(shaded, frames / 20) << shaded << " of " << frames << " frames in shade";
}

// Away from the open chunk-edge lane, in the middle of the patterns, each portal world's challenge is one a
// craft at speed gets through: the pilot flies half a minute there without a crash.
class PortalChallenge : public PortalWorldFlight, public ::testing::WithParamInterface<const char*> {};

TEST_P(PortalChallenge, ThePilotGetsThroughAmongThePatterns) {
  ASSERT_TRUE(Begin(GetParam()));
  // Among swaying pillars, seen only where they stand now, it keeps a berth as wide as their swing.
  if (std::string(GetParam()) == "fish") pilot.berth = 30;
  PlaceCraft(craft()->transform().position().x, 480);
  int frames = 0;
  for (; frames < 60 * 30 && !craft()->Dead(); ++frames) Step();
  const engine::Vector3 at = craft()->transform().position();
  EXPECT_FALSE(craft()->Dead()) << GetParam() << ": crashed after " << frames / 60 << " s at x " << at.x << ", z "
                                << at.z;
  std::cout << "[ pilot    ] " << GetParam() << " among the patterns: " << static_cast<int64_t>(craft()->Distance())
            << " m in " << frames / 60 << " s, ending at z " << static_cast<int>(at.z) << "\n";
}

INSTANTIATE_TEST_SUITE_P(Portal, PortalChallenge,
                         ::testing::Values("Void", "skycity", "fish", "trees", "SunrisePortal", "Credits"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace field_test
