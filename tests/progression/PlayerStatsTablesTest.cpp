// [Progression][Tables] The designer tables: the shipped ones load cleanly, hang together and carry a
// player to level 24; a bad entry is a clear error naming its file and entry, and is made harmless.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "PlayerStatsFixture.h"
#include "core/StringManager.h"

using engine::LogCapture;
using engine::LogLevel;
using progression_test::PlayerStatsTest;

namespace {

const std::vector<std::string> kShippedFiles = {"Progression/Levels", "Progression/Objectives", "Progression/Items",
                                                "Progression/Abilities"};

// Gathers the four files into one set of tables, each expected to load without a problem.
// Validation is left to SetTables, which StartGame calls and also expects to return 0.
PlayerStatsTables ShippedTables() {
  PlayerStatsTables t;
  for (const std::string& f : kShippedFiles) EXPECT_EQ(t.LoadResource(f), 0) << f;
  return t;
}

TEST_F(PlayerStatsTest, Tables_TheShippedOnesLoadCleanAndHangTogether) {
  // SetUp has already installed the small tables, so the shipped files are named here and loaded
  // over them.
  logic->mTableFiles = kShippedFiles;
  LogCapture cap;
  EXPECT_EQ(logic->LoadTables(), 0);
  EXPECT_EQ(cap.Count(LogLevel::Error) + cap.Count(LogLevel::Warning), 0u);
  // Row 0 belongs to level 2, so levels 2 to 24 need 23 rows. This is an ASSERT because rows 0 and
  // 1 are indexed further down.
  ASSERT_EQ(logic->mLevelDefs.size(), 23u);

  // Every level unlocks something new, each item once; experience per level never falls.
  std::set<ItemID> seen;
  int32_t totalXP = 0, lastXP = 0;
  for (const PlayerLevelDefinition& row : logic->mLevelDefs) {
    EXPECT_FALSE(row.mUnlocks.empty());
    // The set spans all rows, so an item listed again is caught whether it repeats within one
    // level or in a later one.
    for (ItemID id : row.mUnlocks) EXPECT_TRUE(seen.insert(id).second) << ItemIDName(id) << " twice";
    EXPECT_GE(row.requiredXP, lastXP);
    lastXP = row.requiredXP;
    totalXP += row.requiredXP;
    EXPECT_GT(row.triReward, 0);
  }
  // The first levels come within a few runs: a fresh player's three objectives give 6 points.
  EXPECT_LE(logic->mLevelDefs[0].requiredXP + logic->mLevelDefs[1].requiredXP, 6);
  for (ItemID id : {ItemID::Pickup_SpeedBoost, ItemID::Feature_Multiplier, ItemID::Pickup_Jump, ItemID::Pickup_Shield,
                    ItemID::Pickup_RegionWarp, ItemID::Ability_Magnet, ItemID::Item_AbilitySlot2,
                    ItemID::Item_AbilitySlot3, ItemID::Feature_BadgeArea1, ItemID::Feature_BadgeArea2,
                    ItemID::StartingMultiplier5, ItemID::Decal_10})
    EXPECT_TRUE(seen.count(id)) << ItemIDName(id) << " is never unlocked";
  EXPECT_FALSE(seen.count(ItemID::Feature_ApocalypseMode)) << "no built-in world plays that mode";

  // Objectives: rewards the slots look for, and more experience in them than the levels need.
  std::map<int32_t, int> perReward;
  int32_t available = 0;
  for (const PlayerObjective& o : logic->mAllObjectives) {
    EXPECT_GE(o.mXPReward, 1);
    EXPECT_LE(o.mXPReward, 3);
    EXPECT_NE(o.mType, PlayerStatType::RegionsCleared_Apocalypse);
    ++perReward[o.mXPReward];
    available += o.mXPReward;
  }
  // With every reward already checked to lie between 1 and 3, three distinct values mean that each
  // of 1, 2 and 3 occurs at least once.
  EXPECT_EQ(perReward.size(), 3u);
  // Were the sum of rewards no larger than the sum of required experience, a player could run out
  // of objectives before the last level.
  EXPECT_GT(available, totalXP);

  // Every text the screens look up is in the English table.
  StringManager::LoadStrings(SystemLanguage::English);
  ASSERT_TRUE(StringManager::IsLoaded());
  // The capture begins after the strings are loaded, so the errors counted at the end come from
  // the lookups in the loops below.
  LogCapture missing;
  for (const ItemUnlock& item : logic->mItemDefs) {
    EXPECT_FALSE(item.mItemName().empty()) << ItemIDName(item.mItemID);
    EXPECT_FALSE(item.mItemDesc().empty()) << ItemIDName(item.mItemID);
  }
  for (const PlayerAbility& a : logic->mAbilityDefs) {
    EXPECT_FALSE(a.Name().empty()) << ItemIDName(a.Item);
    EXPECT_FALSE(a.Description().empty()) << ItemIDName(a.Item);
  }
  for (const PlayerObjective& o : logic->mAllObjectives) {
    const std::string text = PlayerStats::GetObjectiveDescription(o);
    // A remaining "{0}" would mean that the objective's target was never filled into its text.
    EXPECT_EQ(text.find("{0}"), std::string::npos) << text;
    EXPECT_FALSE(text.empty()) << PlayerStatTypeName(o.mType);
  }
  EXPECT_EQ(missing.Count(LogLevel::Error), 0u);
}

TEST_F(PlayerStatsTest, Tables_TheShippedObjectivesCarryAPlayerToLevel24) {
  RestartGame(ShippedTables());
  LogCapture cap;
  // 99 lies beyond the last level, so the call has to stop by itself at 24, the level after the
  // last row.
  logic->ForceToLevelWithObjectives(*stats, 99);
  EXPECT_EQ(stats->Level, 24);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Complete! Level: 24"));
  EXPECT_FALSE(cap.Contains(LogLevel::Warning, "no objective is left"));
  // The level must also have reached the save data, not just the record in memory.
  EXPECT_EQ(SaveGame::GetInt("Stats.Level", 0), 24);
  EXPECT_TRUE(logic->IsItemUnlocked(*stats, ItemID::StartingMultiplier5));
  EXPECT_EQ(logic->UnlockedAbilities(*stats), 3);
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(logic->FindValidObjectiveIndex(*stats, s), -1) << "none at the top";
}

// Players who finish different mixes of their objectives, run after run: no objective comes up before
// what it takes in play is unlocked (the choice itself checks only pickups), the first levels come within
// a few runs and the last one takes many.
TEST_F(PlayerStatsTest, Tables_PlayersMeetObjectivesOnlyOnceTheyCanMeetThem) {
  RestartGame(ShippedTables());
  // A kind that is not listed here is taken to need nothing, so a new objective kind that depends
  // on an unlock has to be added by hand to be covered.
  const std::map<PlayerStatType, ItemID> needs = {
      {PlayerStatType::MultiplierReached, ItemID::Feature_Multiplier},
      {PlayerStatType::CoinsCollected_InAir, ItemID::Pickup_Jump},
      {PlayerStatType::DistanceTraveled_InAir, ItemID::Pickup_Jump},
      {PlayerStatType::SpeedBoostsCollected_InAir, ItemID::Pickup_Jump},
      {PlayerStatType::SpeedBoostsCollected_Region, ItemID::Pickup_SpeedBoost},
      {PlayerStatType::DoubleJumps, ItemID::Ability_JumpMaster},
  };
  struct Player {
    const char* what;
    double chance[3];  // of finishing the objective of each slot in one run
  };
  // Draws come from the half-open range from 0 to 1, so a chance of 1 succeeds every time and 0.2
  // about once in five runs.
  const Player players[] = {{"finishes everything", {1, 1, 1}},
                            {"finishes the easy ones", {0.9, 0.2, 0.1}},
                            {"finishes some of each", {0.4, 0.4, 0.4}},
                            {"goes for the hard ones", {0.2, 0.3, 0.8}}};
  auto canMeet = [&](int32_t index) {
    // A negative index stands for an empty slot and counts as met. Otherwise the unlock is judged
    // at the player's level at the time of the call, so this has to run right after an objective
    // is assigned.
    const auto need = index < 0 ? needs.end() : needs.find(logic->GetObjective(index)->mType);
    if (need == needs.end() || logic->IsItemUnlocked(*stats, need->second)) return true;
    ADD_FAILURE() << "objective " << index << " at level " << stats->Level << " needs " << ItemIDName(need->second);
    return false;
  };
  for (int32_t index : stats->mCurrentObjectives) canMeet(index);
  // Kept so that each simulated player starts from the same untouched record, not from where the
  // previous one ended.
  PlayerCurrentStats fresh = *stats;
  for (const Player& p : players) {
    SCOPED_TRACE(p.what);
    // The fixed seed makes a failing run repeatable, and reseeding for each player keeps one
    // player's result independent of how many draws the one before used.
    std::mt19937 random(7);
    *stats = fresh;
    int runs = 0, runsToLevel5 = 0;
    LogCapture quiet;
    // The limit of 1000 ends the loop for a player who stops advancing; the level check after it
    // then reports the failure.
    while (stats->Level < 24 && runs < 1000) {
      ++runs;
      logic->ResetRound(stats.get());
      for (int32_t s = 0; s < 3; ++s)
        if (std::uniform_real_distribution<double>(0, 1)(random) < p.chance[s]) logic->ForceObjectiveFinish(stats.get(), s);
      // Level-ups are carried out before slots are refilled, so a new objective is chosen with the
      // unlocks this run has just earned.
      Payout();
      for (int32_t s = 0; s < 3; ++s) {
        // An unfinished objective stays in its slot for the next run, so a player with low chances
        // can hold the same one for many runs.
        if (!logic->ObjectiveIsComplete(*stats, stats->mCurrentObjectives[static_cast<size_t>(s)])) continue;
        canMeet(logic->AssignObjectiveForSlot(s, *stats));
      }
      // One payout can pass several levels, hence >= and not ==; the test for 0 keeps only the
      // first run that got there. A player who never gets there leaves 0, which passes the limit
      // of 12 but fails the check for level 24.
      if (stats->Level >= 5 && runsToLevel5 == 0) runsToLevel5 = runs;
      // With all three slots empty no more experience can be earned, so further runs would change
      // nothing.
      if (std::all_of(stats->mCurrentObjectives.begin(), stats->mCurrentObjectives.end(), [](int32_t i) { return i < 0; }))
        break;
    }
    EXPECT_EQ(stats->Level, 24) << "after " << runs << " runs";
    EXPECT_LE(runsToLevel5, 12);
    EXPECT_GE(runs, 20) << "the last levels are a goal";
  }
}

TEST_F(PlayerStatsTest, Tables_ABadEntryNamesItsFileAndEntryAndIsMadeHarmless) {
  // Each string in logged must appear in the log, and check then looks at the tables after the bad
  // entry has been dealt with.
  struct Case {
    const char* what;
    const char* json;
    std::vector<const char*> logged;
    std::function<void(const PlayerStatsTables&)> check;
  };
  // Puts the row under test at index 0, which is level 2, and adds 22 valid ones to make 23, so
  // that the complaint about too few rows does not mix with the one being tested.
  const auto rows = [](const std::string& firstRow) {
    std::string s = "{\"mLevelDefs\": [" + firstRow;
    for (int i = 1; i < 23; ++i) s += ", {\"requiredXP\": 2}";
    return s + "]}";
  };
  // These strings are named variables because the cases keep only their c_str() pointers, which
  // stay valid as long as the strings live.
  const std::string unknownItem = rows(R"({"mUnlocks": ["Pickup_Jump", "Pickup_Laser"], "requiredXP": 2})");
  const std::string zeroXP = rows(R"({"requiredXP": 0, "triReward": -5})");
  const std::string numericItem = rows(R"({"mUnlocks": [3]})");
  const Case cases[] = {
      {"an item name that is no item", unknownItem.c_str(),
       {"Levels: field 'mLevelDefs[0].mUnlocks[1]': \"Pickup_Laser\" is not a ItemID"},
       [](const PlayerStatsTables& t) {
         // The unknown name becomes Undefined in its own place instead of being dropped, so the
         // list still has two entries and the valid one before it is kept.
         EXPECT_EQ(t.mLevelDefs[0].mUnlocks, (std::vector<ItemID>{ItemID::Pickup_Jump, ItemID::Undefined}));
       }},
      {"experience below 1 and a negative reward", zeroXP.c_str(),
       {"Levels: row 0 (level 2): requiredXP 0 is below 1; using 1", "Levels: row 0 (level 2): triReward -5 is negative"},
       [](const PlayerStatsTables& t) {
         // Experience is raised to 1, so that no level costs nothing, and the negative reward
         // becomes 0.
         EXPECT_EQ(t.mLevelDefs[0].requiredXP, 1);
         EXPECT_EQ(t.mLevelDefs[0].triReward, 0);
       }},
      {"an item by number", numericItem.c_str(), {"Levels: field 'mLevelDefs[0].mUnlocks[0]'"},
       [](const PlayerStatsTables& t) { EXPECT_EQ(t.mLevelDefs[0].mUnlocks[0], ItemID::Undefined); }},
      {"too few rows", R"({"mLevelDefs": [{"requiredXP": 2}]})",
       {"Levels: 1 level rows, but levels 2 to 24 need 23"},
       [](const PlayerStatsTables& t) { EXPECT_EQ(t.mLevelDefs.size(), 1u); }},
      {"objectives without a kind, with a kind that is none, a target of 0 and no reward",
       R"({"mAllObjectives": [{"mValue": 5, "mXPReward": 1}, {"mType": "Tris", "mValue": 5, "mXPReward": 1},
                              {"mType": "Score", "mValue": 0, "mXPReward": 0}]})",
       {"Levels: objective 0 names no statistic kind (mType); it is never offered",
        "field 'mAllObjectives[1].mType': \"Tris\" is not a PlayerStatType",
        "objective 2: target mValue 0 is below 1; using 1", "objective 2: mXPReward 0 is below 1; using 1"},
       [](const PlayerStatsTables& t) {
         ASSERT_EQ(t.mAllObjectives.size(), 3u) << "objectives are known by index: none is dropped";
         EXPECT_EQ(t.mAllObjectives[2].mValue, 1);
       }},
      {"an item entry without an item and no tri reward entry", R"({"mItemDefs": [{"mItemTexture": "x"}]})",
       {"Levels: item entry 0 names no item (mItemID); it is ignored", "Levels: no entry for Level_tri_reward"},
       [](const PlayerStatsTables& t) { EXPECT_EQ(t.mItemDefs.size(), 1u); }},
      {"an ability without an item", R"({"mAbilityDefs": [{"SpriteName": "a"}]})",
       {"Levels: ability 0 names no item (Item); it can never be used"}, [](const PlayerStatsTables&) {}},
      {"a field nobody reads", R"({"mAbilityDefs": [{"SpriteName": "a", "Item": "Ability_Magnet", "Colour": 3}]})",
       {"Levels: no field named 'mAbilityDefs[0].Colour'"}, [](const PlayerStatsTables&) {}},
      {"text that is not JSON", "{\"mLevelDefs\": [", {"Levels: not a progression table"},
       [](const PlayerStatsTables& t) { EXPECT_TRUE(t.mLevelDefs.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh tables for each case keep the entries and problems of one from leaking into the next.
    PlayerStatsTables t;
    LogCapture cap;
    const int problems = t.LoadFromText(c.json, "Levels") + t.Validate();
    EXPECT_GT(problems, 0);
    // No log level is given, so a line counts whether it was logged as a warning or as an error.
    for (const char* line : c.logged) EXPECT_TRUE(cap.Contains(line)) << line;
    c.check(t);
  }
}

TEST_F(PlayerStatsTest, Tables_AMissingFileIsAnErrorAndTheRestStillLoads) {
  logic->mTableFiles = {"Progression/Levels", "Progression/NoSuchTable"};
  LogCapture cap;
  // The missing file adds to the returned problem count but does not stop the load: the 23 rows of
  // the first file are there afterwards.
  EXPECT_GT(logic->LoadTables(), 0);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Progression table Progression/NoSuchTable was not found"));
  EXPECT_EQ(logic->mLevelDefs.size(), 23u);
  // SetUp installed seven objectives, so an empty list shows that LoadTables discards the earlier
  // tables instead of adding to them.
  EXPECT_TRUE(logic->mAllObjectives.empty());
  // Without objectives the record still sets up: empty slots, nothing to crash on.
  PlayerCurrentStats s;
  logic->InitializeStats(s);
  // -1 marks an empty slot, the same value FindValidObjectiveIndex gives when it has nothing to
  // offer.
  EXPECT_EQ(s.mCurrentObjectives, (std::array<int32_t, 3>{-1, -1, -1}));
}

}  // namespace
