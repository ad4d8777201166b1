// The world model records: their lookups and conversions.
#include <gtest/gtest.h>

#include <string>

#include "world/GE_Delay.h"
#include "world/GameEventsCollection.h"
#include "world/LocalWorldData.h"
#include "world/ModWorldData.h"
#include "world/SpawnableTextInfo.h"
#include "world/WorldDefinition.h"

// Ids are compared case by case in list order: of A, B, A, b, "A" gives 0 and "b" gives 3. The
// flag on the second A only makes the two records with one id differ.
TEST(WorldRecords, SpawnObjectLookupTakesTheFirstMatch) {
  WorldDefinition w;
  for (const char* id : {"A", "B", "A", "b"}) w.ObjectDefinitions.emplace_back().id = id;
  w.ObjectDefinitions[2].noCollision = true;

  // -5 is an index that no lookup here returns, so the later 0 shows that the call itself wrote
  // the output.
  SpawnObjectInfo* info = nullptr;
  int32_t classIdx = -5;
  EXPECT_TRUE(w.GetSpawnObjectInfo("A", info, classIdx));
  EXPECT_EQ(info, &w.ObjectDefinitions[0]);
  EXPECT_EQ(classIdx, 0);
  EXPECT_TRUE(w.GetSpawnObjectInfo("b", info, classIdx));
  EXPECT_EQ(classIdx, 3);

  // A miss must overwrite what the hit on "b" left behind, or a caller could go on with the old
  // record and index 3.
  EXPECT_FALSE(w.GetSpawnObjectInfo("C", info, classIdx));
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(classIdx, -1);
  EXPECT_EQ(w.GetSpawnObjectIndex("B"), 1);
  EXPECT_EQ(w.GetSpawnObjectIndex("a"), -1);
  EXPECT_EQ(w.GetSpawnObjectIndex(""), -1);
}

// The user's number counts patterns from 1 and the index from 0, so the result is the input less
// one: 3 gives 2, 0 gives -1.
TEST(WorldRecords, NextPatternIndexTable) {
  struct Case {
    int32_t userInput, index;
  };
  // -2 and -1 both mean no forced successor.
  for (const Case& c : {Case{-1, -2}, Case{0, -1}, Case{1, 0}, Case{3, 2}}) {
    ChunkSpawnPattern p;
    p.mNextPatternUserInput = c.userInput;
    EXPECT_EQ(p.nextPatternIdx(), c.index);
  }
  EXPECT_EQ(ChunkSpawnPattern().nextPatternIdx(), -2);
}

// Each channel is divided by 255 and not clamped: 51 gives 0.2, and 510 gives 2 rather than
// stopping at 1.
TEST(WorldRecords, ColourConversionTable) {
  struct Case {
    ColorSerialized in;
    engine::Color out;
  };
  const Case cases[] = {
      {{255, 0, 0, 255}, {1, 0, 0, 1}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{510, 255, 0, 0}, {2, 1, 0, 0}},
      {{51, 102, 153, 204}, {0.2f, 0.4f, 0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    engine::Color got = c.in.ToColor();
    // These comparisons are exact, so a conversion that rounds differently, even in the last bit,
    // fails here.
    EXPECT_EQ(got.r, c.out.r);
    EXPECT_EQ(got.g, c.out.g);
    EXPECT_EQ(got.b, c.out.b);
    EXPECT_EQ(got.a, c.out.a);
  }
}

// Writing to one world's rotation must not reach another world, the shared default or a world made
// later; this holds only while each definition keeps its own copy of the default.
TEST(WorldRecords, EachWorldHasItsOwnCameraRotation) {
  WorldDefinition a, b;
  a.playerDef.cameraRotation.x = 45;
  EXPECT_EQ(PlayerDefinition::DEFAULT_CAMERA_ORIENTATION, Vector3Serialized(1.644791f, 0, 0));
  EXPECT_EQ(b.playerDef.cameraRotation, Vector3Serialized(1.644791f, 0, 0));
  EXPECT_EQ(WorldDefinition().playerDef.cameraRotation, PlayerDefinition::DEFAULT_CAMERA_ORIENTATION);
}

TEST(WorldRecords, VectorConversions) {
  Vector3Serialized v(1.5f, -2, 1e-5f);
  EXPECT_EQ(v.ToVector(), engine::Vector3(1.5f, -2, 1e-5f));
  // The array takes x, y and z in that order. The text is the short form with a capital E for
  // small numbers; std::to_string would give "-2.000000" and "0.000010" instead.
  std::string text[3];
  Vector3Serialized::ToStrings(v, text);
  EXPECT_EQ(text[0], "1.5");
  EXPECT_EQ(text[1], "-2");
  EXPECT_EQ(text[2], "1E-05");
}

TEST(WorldRecords, BuiltInWorldTable) {
  struct Case {
    const char* folder;  // null: none
    bool builtIn;
  };
  // The built-in directory counts anywhere in the path, so the third row matches with text both
  // before and after it. A folder never set and an empty one are both not built in.
  const Case cases[] = {
      {nullptr, false},
      {"./Assets/Resources/Worlds/", true},
      {"/game/./Assets/Resources/Worlds/Extra", true},
      {"/home/me/Documents/VelkoraWorlds", false},
      {"", false},
  };
  for (const Case& c : cases) {
    WorldInfo info;
    if (c.folder) info.localFile.folder = c.folder;
    EXPECT_EQ(info.IsBuiltInWorld(), c.builtIn) << (c.folder ? c.folder : "(none)");
  }
}

TEST(WorldRecords, CatalogueEntriesAndTheirDefaults) {
  WorldInfo fresh;
  EXPECT_FALSE(fresh.name.has_value());
  EXPECT_EQ(fresh.author, "");
  EXPECT_EQ(fresh.version, 1);
  EXPECT_EQ(static_cast<int32_t>(fresh.requiredItemID), 0);
  EXPECT_EQ(fresh.precacheMetadataState, WorldInfo::PrecacheState::NotPrecached);

  // The arguments are positional: the three flags after the directory are main menu, editor
  // selection and leaderboards, and the one after the item id is optimized load. The directory
  // passed here is what makes the world built in.
  LocalWorldData basic("Basic", "The first world", "Basic", WorldInfo::BUILTIN_WORLD_DIR, true, false, true, ItemID{},
                       true);
  EXPECT_EQ(basic.name, "Basic");
  EXPECT_EQ(basic.localFile.name, "Basic");
  EXPECT_TRUE(basic.showInMainMenu);
  EXPECT_FALSE(basic.showInEditorSelection);
  EXPECT_TRUE(basic.hasLeaderboards);
  EXPECT_TRUE(basic.optimizedLoad);
  EXPECT_TRUE(basic.IsBuiltInWorld());
  EXPECT_FALSE(ModWorldData().IsBuiltInWorld());
}

TEST(WorldRecords, EventTreeTextAndChildLookup) {
  GameEventsCollection events;
  // A new collection already owns a root group, so its text can be taken before any event is
  // added.
  EXPECT_EQ(events.ToString(), "GameEventGroup: Game Events:\n    Events: \n");

  auto& root = *events.rootGroup;
  auto delay = std::make_unique<GE_Delay>();
  delay->eventID = "d";
  root.events.push_back(std::move(delay));
  // A null child keeps its slot: it counts towards the five children and prints as nothing between
  // two commas, and the lookups below must step over it.
  root.events.push_back(nullptr);
  root.events.push_back(std::make_unique<GameEventGroup>("g"));
  root.events.push_back(std::make_unique<GameEventBase>());
  auto second = std::make_unique<GE_Delay>();
  second->eventID = "d";
  root.events.push_back(std::move(second));

  // A comma goes before each child, the first included, and each group ends its text with a line
  // break. The nested group's break is why the next comma starts a line.
  EXPECT_EQ(events.ToString(),
            "GameEventGroup: Game Events:\n    Events: ,GE_Delay id: d,,GameEventGroup: g\n    Events: \n"
            ",GameEventBase id: ,GE_Delay id: d\n");
  EXPECT_EQ(root.NumChildren(), 5);
  // A duplicated id finds the earlier child; an empty id matches the first child whose id is empty.
  EXPECT_EQ(root.FindDirectChild("d"), root.events[0].get());
  EXPECT_EQ(root.FindDirectChild(""), root.events[3].get());
  EXPECT_EQ(root.FindDirectChild("D"), nullptr);
  // A plain event has no child list at all, so callers must check for null before walking it. A
  // group hands out the address of its own list, not a copy.
  EXPECT_EQ(root.events[0]->FindDirectChild("d"), nullptr);
  EXPECT_EQ(root.events[0]->GetChildrenEvents(), nullptr);
  EXPECT_EQ(root.events[0]->NumChildren(), 0);
  EXPECT_EQ(root.GetChildrenEvents(), &root.events);
}

// The list of kinds is static, so a second call must leave it as it was and not append the names
// again.
TEST(WorldRecords, TheFileKnowsEighteenExtraKindsInOrder) {
  GameEventsCollection::InitializeEventTypes();
  GameEventsCollection::InitializeEventTypes();
  // The whole list is compared, order included, so a kind that is added, dropped or moved has to
  // change here too.
  EXPECT_EQ(
      GameEventsCollection::allEventTypes,
      (std::vector<std::string>{"GameEventGroup", "GE_ExecuteRandomEvent", "GE_CameraShake", "GE_Destroy", "GE_Delay",
                                "GE_DropObject", "GE_ExecuteEvent", "GE_PlayAudio", "GE_Shockwave", "GE_MoveObject",
                                "GE_RotateObject", "GE_MaintainOffset", "GE_RepeatEvent", "GE_Spawn",
                                "GE_ColorOverride", "GE_3DText", "GE_GameOver", "SpawnableTextInfo"}));
  EXPECT_EQ(SpawnableTextInfo().titleText, "HEADER TEXT");
  EXPECT_NE(GameEventsCollection::CreateContainerInstance()->rootGroup, nullptr);
}
