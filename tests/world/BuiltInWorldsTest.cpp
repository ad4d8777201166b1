// [World][Content] The built-in worlds as shipped in data/Worlds: every id a world file names is one the game
// can find, and every world flies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "FieldFixture.h"
#include "ScriptedPilot.h"
#include "WorldFileDocuments.h"
#include "world/GE_ExecuteEvent.h"
#include "world/GE_PlayAudio.h"
#include "world/GE_RepeatEvent.h"
#include "world/GE_Shockwave.h"
#include "world/GE_Spawn.h"
#include "world/GameEventAssetLibrary.h"
#include "world/GameEventGroup.h"
#include "world/GameEventStateManager.h"
#include "world/WorldSaveLoad.h"
#include "core/CurrentRoundStats.h"
#include "progression/ItemID.h"
#include "progression/PlayerCurrentStats.h"
#include "progression/PurchaseInventorySave.h"

namespace fs = std::filesystem;

namespace field_test {
namespace {

// The built-in world files by name (no extension), sorted, so a failure list reads the same every run.
std::vector<std::string> BuiltInWorldNames() {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(fs::path(SUNWARD_DATA_DIR) / "Worlds"))
    if (f.path().extension() == ".xml") names.push_back(f.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a world file names that the game looks up by id, each with where in the file it is named.
struct Reference {
  enum Kind { Template, Material, Object, Event, Sound, Music } kind;
  std::string id;
  std::string where;
};

const char* KindName(Reference::Kind k) {
  static const char* names[] = {"template", "material", "object definition", "event path", "sound clip",
                                "music clip"};
  return names[k];
}

void CollectEventReferences(GameEventBase& e, const std::string& path, std::vector<Reference>& out) {
  const std::string where = "event " + (path.empty() ? std::string("(root)") : path);
  if (auto* x = dynamic_cast<GE_ExecuteEvent*>(&e); x && !x->eventPath.empty())
    out.push_back({Reference::Event, x->eventPath, where + " (GE_ExecuteEvent)"});
  if (auto* x = dynamic_cast<GE_RepeatEvent*>(&e); x && !x->eventPath.empty())
    out.push_back({Reference::Event, x->eventPath, where + " (GE_RepeatEvent)"});
  if (auto* x = dynamic_cast<GE_Spawn*>(&e)) {
    if (!x->fireEvent.empty()) out.push_back({Reference::Event, x->fireEvent, where + " (GE_Spawn's fire event)"});
    if (x->spawnObjRef.objectID && !x->spawnObjRef.objectID->empty())
      out.push_back({Reference::Object, *x->spawnObjRef.objectID, where + " (GE_Spawn)"});
  }
  if (auto* x = dynamic_cast<GE_Shockwave*>(&e)) {
    if (!x->hitPlayerEventID.empty())
      out.push_back({Reference::Event, x->hitPlayerEventID, where + " (GE_Shockwave's hit event)"});
    out.push_back({Reference::Material, x->mShockwaveMaterial.id, where + " (GE_Shockwave)"});
  }
  if (auto* x = dynamic_cast<GE_PlayAudio*>(&e))
    out.push_back({Reference::Sound, x->audioReferenceName, where + " (GE_PlayAudio)"});
  // A nameless event is named by its place among its siblings.
  if (auto* children = e.GetChildrenEvents())
    for (size_t i = 0; i < children->size(); ++i)
      if (GameEventBase* c = (*children)[i].get()) {
        const std::string part = c->eventID.empty() ? "[" + std::to_string(i) + "]" : c->eventID;
        CollectEventReferences(*c, path.empty() ? part : path + "." + part, out);
      }
}

std::vector<Reference> CollectReferences(WorldDefinition& w) {
  std::vector<Reference> out;
  for (const SpawnObjectInfo& def : w.ObjectDefinitions) {
    const std::string where = "object " + def.id;
    out.push_back({Reference::Template, def.primitiveID.value_or(""), where + " (primitive_id)"});
    out.push_back({Reference::Material, def.material.id, where + " (material)"});
    for (const SpawnObjectChild& child : def.childrenSpawnInfos)
      out.push_back({Reference::Object, child.id, where + " (child)"});
    if (!def.GameEventName.empty()) out.push_back({Reference::Event, def.GameEventName, where + " (EventName)"});
  }
  out.push_back({Reference::Material, w.skyMaterial.id, "skyMaterial"});
  out.push_back({Reference::Material, w.groundMaterial.id, "groundMaterial"});
  if (w.overrideMusic || (w.overrideMusicId && !w.overrideMusicId->empty()))
    out.push_back({Reference::Music, w.overrideMusicId.value_or(""), "music_id"});
  if (w.gameEvents.rootGroup) CollectEventReferences(*w.gameEvents.rootGroup, "", out);
  return out;
}

bool Exists(const Reference& r, WorldDefinition& w, const GameEventAssetLibrary& lib, GameEventStateManager& events) {
  switch (r.kind) {
    case Reference::Template: return lib.FindGameObject(r.id) != nullptr;
    // No material, or "default": the base object's own material stays.
    case Reference::Material: return r.id.empty() || r.id == "default" || lib.FindMaterial(r.id) != nullptr;
    case Reference::Object: return w.GetSpawnObjectIndex(r.id) >= 0;
    case Reference::Event: return events.FindEventFromPath(r.id) != nullptr;
    case Reference::Sound: return lib.FindAudioClip(r.id) != nullptr;
    case Reference::Music: return lib.FindMusicClip(r.id) != nullptr;
  }
  return false;
}

// One line per id that the game cannot find: the kind, the id and where the file names it.
std::vector<std::string> MissingReferences(WorldDefinition& w) {
  GameEventAssetLibrary* lib = GameState::Instance()->mAssetLibrary.Get();
  GameEventStateManager* events = GameEventStateManager::Instance();
  std::vector<std::string> missing;
  {
    engine::LogCapture quiet;
    events->Reset(&w, false);
  }
  for (const Reference& r : CollectReferences(w))
    if (!Exists(r, w, *lib, *events))
      missing.push_back(std::string(KindName(r.kind)) + " \"" + r.id + "\" named in " + r.where);
  events->Reset(nullptr, false);
  return missing;
}

TEST_F(FieldTest, BuiltInWorlds_EveryIdAWorldNamesExists) {
  const std::vector<std::string> names = BuiltInWorldNames();
  // The catalogue's files, as the menus and the portals open them.
  for (const char* name : {"Basic", "SharedEvents", "Void", "skycity", "fish", "trees", "SunrisePortal", "Credits"})
    EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end()) << "data/Worlds/" << name << ".xml";
  ASSERT_TRUE(game->mAssetLibrary && GameEventStateManager::Instance()->sharedEventContainer);
  for (const std::string& name : names) {
    std::unique_ptr<WorldSaveData> data;
    {
      engine::LogCapture quiet;
      // As authored: completion would merge the patterns' objects and resolve what it can.
      data = WorldSaveLoad::LoadFromFile(name, false, GameState::BUILTIN_WORLD_DIR, false);
    }
    ASSERT_TRUE(data && data->worldDef) << "world " << name << " reads";
    for (const std::string& m : MissingReferences(*data->worldDef))
      ADD_FAILURE() << "world " << name << ": " << m << " does not exist";
  }
}

// The check itself, on a world that names every kind of reference, some found and some not.
TEST_F(FieldTest, BuiltInWorlds_TheCheckNamesEveryMissingIdAndWhere) {
  std::unique_ptr<WorldSaveData> data = WorldSaveLoad::ParseXMLFromStream(worldtest::kFullWorld);
  ASSERT_TRUE(data && data->worldDef);
  const std::vector<std::string> missing = MissingReferences(*data->worldDef);
  const std::vector<std::string> expected = {
      "material \"Brick\" named in object Tower (material)",
      "object definition \"Antenna\" named in object Tower (child)",
      "object definition \"empty\" named in object Tower (child)",
      "event path \"Events.Tower\" named in object Tower (EventName)",
      "template \"\" named in object Sign (primitive_id)",
      "template \"\" named in object Bare (primitive_id)",
      "music clip \"Track2\" named in music_id",
      "sound clip \"Boom\" named in event [5] (GE_PlayAudio)",
      "event path \"Hit\" named in event [6] (GE_Shockwave's hit event)",
      "event path \"Drone.Start\" named in event SpawnDrone (GE_Spawn's fire event)",
  };
  EXPECT_EQ(missing, expected);
}

// The worlds one flies: every built-in world but the shared events, which only hold events.
std::vector<std::string> FlownWorldNames() {
  std::vector<std::string> names = BuiltInWorldNames();
  std::erase(names, "SharedEvents");
  return names;
}

// The pilot itself, where the field stands in the craft's way: on a line of "Basic" that meets a building
// within its first patterned columns, a hands-off craft crashes and the piloted one steers clear.
TEST_F(FieldTest, ScriptedPilot_SteersClearOfWhatAHandsOffCraftHits) {
  for (bool piloted : {false, true}) {
    SCOPED_TRACE(piloted ? "piloted" : "hands off");
    StartBasic(1234);
    engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
    craft()->SetEnabled(true);
    engine::LogCapture quiet;
    PlaceCraft(960 * 2 + 400, 600);
    ScriptedPilot pilot;
    int steered = 0;
    for (int i = 0; i < 60 * 20 && !craft()->Dead(); ++i) {
      if (piloted) pilot.Steer(*craft());
      steered += craft()->overrideSteeringAxis != 0 ? 1 : 0;
      FlyFrames(1);
    }
    EXPECT_EQ(craft()->Dead(), !piloted) << "at x " << craft()->transform().position().x;
    if (piloted) {
      EXPECT_GT(steered, 0);
    }
    craft()->OverrideSteering(0);
  }
}

class BuiltInWorldFlight : public FieldTest, public ::testing::WithParamInterface<std::string> {
protected:
  struct Flight {
    int32_t regions = 0;
    double distance = 0;
    int seconds = 0;
    int boosts = 0;
    int tris = 0;
    bool crashed = false;
    bool sunset = false;
    std::vector<std::string> errors;
  };
  // The pilot, the same pilot blind to pickups (it flies for clear air only), or no hands at all.
  enum class Hands { Pilot, ClearAirOnly, Off };
  // The real craft, from the run's start until it has cleared `regions` regions or the run ends, steered by
  // the pilot or flown hands-off down its start line, starting at z (the start line is the free lane at 0);
  // every error line from the world's load on is kept.
  Flight Fly(int32_t regions, Hands hands = Hands::Pilot, float z = 0) {
    const std::string name = GetParam();
    Flight f;
    // The run's messages go to the HUD and its end saves the inventory, as in the game.
    if (!MountGameHud()) return f;
    PurchaseInventorySave::Init();
    // A player who has played a while: boosts and jumps stand in the field and tris build a multiplier.
    // Shields and region warps stay locked, so every hit ends the flight and every region is flown.
    for (ItemID id : {ItemID::Pickup_SpeedBoost, ItemID::Pickup_Jump, ItemID::Feature_Multiplier})
      game->mStats->mUnlockedItems.at(static_cast<size_t>(id)) = true;
    engine::LogCapture log;
    std::shared_ptr<WorldDefinition> w = FieldFlight::LoadWorld(name);
    if (!w || !FieldFlight::StartRun(*game, w, 1234)) {
      f.errors.push_back("the world does not load or start");
      return f;
    }
    engine::DestroyImmediate(craft()->gameObject().GetComponent<StraightFlight>());
    craft()->SetEnabled(true);
    if (z != 0) PlaceCraft(craft()->transform().position().x, z);
    ScriptedPilot pilot;
    pilot.seeksPickups = hands == Hands::Pilot;
    int frames = 0, regionBoosts = 0;
    // Ten minutes: far more than any world's sun lasts.
    while (manager()->currentStage < regions && !craft()->Dead() && frames < 60 * 600) {
      if (hands != Hands::Off) pilot.Steer(*craft());
      FlyFrames(1);
      ++frames;
      // The count starts again in each region.
      const int now = craft()->roundStats->currentRegionSpeedBoostsCollected;
      f.boosts += now >= regionBoosts ? now - regionBoosts : now;
      regionBoosts = now;
    }
    f.regions = manager()->currentStage;
    f.distance = craft()->Distance();
    f.seconds = frames / 60;
    f.tris = craft()->roundStats->trisCollected;
    f.sunset = craft()->sunWentDownThisRound;
    f.crashed = craft()->Dead() && !f.sunset;
    for (const engine::LogLine& l : log.Lines())
      if (l.level == engine::LogLevel::Error) f.errors.push_back(l.text);
    static const char* kHands[] = {"pilot   ", "clear air", "hands off"};
    std::cout << "[ " << kHands[static_cast<int>(hands)] << " ] " << name
              << (z != 0 ? " from z " + std::to_string(static_cast<int>(z)) : std::string()) << ": "
              << static_cast<int64_t>(f.distance) << " m, " << f.regions << " regions cleared, " << f.seconds
              << " s, " << f.boosts << " boosts, " << f.tris << " tris" << (f.crashed ? ", crashed" : "")
              << (f.sunset ? ", sun set" : "") << (log.Contains("stuck crash") ? " (stuck)" : "") << "\n";
    return f;
  }
};

// Each world flies five regions before its sun sets, with no crash, and nothing in the world's load or run
// logs an error.
TEST_P(BuiltInWorldFlight, ThePilotFliesFiveRegionsWithoutACrash) {
  const Flight f = Fly(5);
  EXPECT_FALSE(f.crashed) << GetParam() << ": crashed at " << f.distance << " m in region " << f.regions;
  EXPECT_GE(f.regions, 5) << GetParam() << ": " << f.distance << " m" << (f.sunset ? ", the sun set" : "");
  for (const std::string& e : f.errors) ADD_FAILURE() << GetParam() << ": " << e;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, BuiltInWorldFlight, ::testing::ValuesIn(FlownWorldNames()),
                         [](const auto& info) { return info.param; });

// In "Basic" five regions outlast the sun unless the craft takes what keeps it up: a pilot that flies for the
// boosts and tris gets there, while a hands-off craft down the free start lane sees its sun set first.
class BuiltInWorldFiveRegions : public BuiltInWorldFlight {};

TEST_P(BuiltInWorldFiveRegions, APilotFlyingWellGetsThere) {
  const Flight f = Fly(5);
  EXPECT_GE(f.regions, 5) << GetParam() << ": " << f.distance << " m" << (f.sunset ? ", the sun set" : "")
                          << (f.crashed ? ", crashed" : "");
  EXPECT_FALSE(f.crashed) << GetParam();
  EXPECT_GT(f.boosts, 0) << GetParam();
  for (const std::string& e : f.errors) ADD_FAILURE() << GetParam() << ": " << e;
}

TEST_P(BuiltInWorldFiveRegions, AHandsOffCraftSeesItsSunSetFirst) {
  const Flight f = Fly(5, Hands::Off);
  EXPECT_LT(f.regions, 5) << GetParam() << ": a hands-off craft should not fly five regions";
  EXPECT_TRUE(f.sunset || f.crashed) << GetParam();
}

// What makes the difference is flying for the boosts: the same pilot blind to pickups takes fewer of them.
TEST_P(BuiltInWorldFiveRegions, APilotBlindToPickupsTakesFewerBoosts) {
  const Flight seeing = Fly(5);
  TearDown();
  SetUp();
  const Flight blind = Fly(5, Hands::ClearAirOnly);
  EXPECT_FALSE(blind.crashed) << GetParam();
  EXPECT_LT(blind.boosts, seeing.boosts) << GetParam();
  EXPECT_LT(blind.regions, 5) << GetParam();
}

// Started off the free lane, in the patterns themselves, the pilot survives to its sunset or five regions.
TEST_P(BuiltInWorldFiveRegions, ThePilotSurvivesStartedOffTheFreeLane) {
  const Flight f = Fly(5, Hands::Pilot, 600);
  EXPECT_FALSE(f.crashed) << GetParam() << ": crashed at " << f.distance << " m in region " << f.regions;
  EXPECT_GE(f.regions, 2) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, BuiltInWorldFiveRegions, ::testing::Values("Basic"),
                         [](const auto& info) { return info.param; });
// The portal worlds hold no boosts: their regions are short enough to fly on the sun they start with (each
// flies five regions above), and how they are threaded is the portal worlds' own test.

}  // namespace
}  // namespace field_test
