// [Core][Score] Points, tris and the multiplier with its combo, the held-pickup caps, regions cleared with
// their statistics and bonus, the distance counters, the speed boost's message, the HUD's message line with
// its priorities and expiry, and the region's number in the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <initializer_list>

#include "CraftFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/render/TextMesh.h"
#include "engine/widgets/UILabel.h"
#include "progression/PlayerStats.h"
#include "progression/PlayerStatsTables.h"
#include "ui/VantorScreen_GameHud.h"

using engine::LogCapture;
using engine::Vector3;

namespace {

// Seconds() divides a duration by this to get its number of frames, so it has to match the step
// that Frames(1) advances. 0.1 s becomes 6 frames and 3.1 s becomes 186.
constexpr float kStep = 1.0f / 60.0f;

// Flies a craft over flat ground with a hand-made HUD and the round's score counters set to a
// known start. The tests then call the player's methods directly and read the results from three
// places: game->roundStats, the statistics behind Stat(), and the journal of calls that Recorded()
// returns.
class ScoreTest : public core_test::CraftTest {
protected:
  void SetUp() override {
    CraftTest::SetUp();
    FlatGround();
    FlyingCraft();
    engine::SceneObject* hudObject = engine::SceneObject::Create("GameHud");
    // The HUD has to be in place before a test calls the player: SetPlayerMessage logs and shows
    // nothing without one, and the multiplier label is read back as text.
    player->hudObj = hudObject->AddComponent<VantorScreen_GameHud>();
    engine::SceneObject* multiplierObject = engine::SceneObject::Create("Multiplier");
    multiplierObject->transform().SetParent(&hudObject->transform());
    player->hudObj->multiplierLabel = multiplierObject->AddComponent<engine::UILabel>();
    CurrentRoundStats& r = *game->roundStats;
    r.score = 0;
    r.currentRegionScore = 0;
    r.pointRemainder = 0;
    r.multiplier = 1;
    // The frames flown so far must not add points while a test counts them.
    game->mCurrentState = GS_EditMode;
  }

  // The items unlocked (and the abilities among them assigned to slots), as the progress record holds them.
  void Unlock(std::initializer_list<ItemID> items, std::initializer_list<ItemID> abilities = {}) {
    // Replaces the whole progress set-up on each call instead of adding to it, so a test can go
    // through a table of cases without one row's unlocks leaking into the next.
    PlayerStatsTables t;
    t.mLevelDefs.resize(PlayerStatsTables::kLevelRows);
    // Starts at 1, so the item with value 0 gets no definition.
    for (size_t i = 1; i < kItemIDCount; ++i) t.mItemDefs.push_back({static_cast<ItemID>(i), ""});
    // The order of the list matters: an ability's position here is the row number that the slots
    // below refer to.
    for (ItemID a : abilities) t.mAbilityDefs.push_back({"a", a, ItemID::Undefined});
    LogCapture quiet;
    // A failed ASSERT returns from this helper only; the calling test carries on with the old
    // unlocks.
    ASSERT_EQ(game->mStatsLogic->SetTables(std::move(t)), 0);
    game->mStatsLogic->InitItemLookup();
    PlayerCurrentStats& s = *game->mStats;
    // Clears what an earlier call unlocked before the two lists are marked.
    s.mUnlockedItems.assign(kItemIDCount, false);
    for (ItemID id : items) s.mUnlockedItems[static_cast<size_t>(id)] = true;
    // Abilities are unlocked as well as assigned, so Unlock({}, {a}) is enough to make one count
    // without naming it twice.
    for (ItemID id : abilities) s.mUnlockedItems[static_cast<size_t>(id)] = true;
    s.mAssignedAbilities = {-1, -1, -1};
    // A slot holds a row of mAbilityDefs, not an item id, and -1 marks it empty. One ability gives
    // {0, -1, -1}; a fourth ability would be unlocked but get no slot.
    for (size_t i = 0; i < abilities.size() && i < 3; ++i) s.mAssignedAbilities[i] = static_cast<int32_t>(i);
  }
  int64_t Stat(PlayerStatType type, bool lifetime = false) {
    return PlayerStats::GetStat(*game->mStats, type, lifetime);
  }
  int64_t Score() const { return game->roundStats->score; }
  template <typename F>
  std::vector<std::string> Recorded(F&& f) {
    // The journal is opened just before f and closed just after, so calls made while a test
    // prepares its state are not in the result.
    CallJournal::Begin();
    f();
    return CallJournal::End();
  }
  // Compares whole entries, arguments included: "AddPoints 300" does not match an entry for 100
  // points.
  static int Count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  void Seconds(float s) {
    // Rounds to the nearest frame instead of cutting off, because a quotient such as 0.1f / kStep
    // may land just under 6 and lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(s / kStep)); ++i) Frames(1);
  }
};

// A tri is worth 100 and a perfect region 1000, both before the multiplier. At 3 that makes 300,
// then 3000 more for 3300. Both also go into extraPoints.
TEST_F(ScoreTest, Score_TriAndPerfectRegionAreMultiplied) {
  game->roundStats->multiplier = 3;
  const auto calls = Recorded([&] { player->NotifyTouchedPowerup(Player::kTri); });
  EXPECT_EQ(Score(), 300);
  EXPECT_EQ(game->roundStats->extraPoints, 300);
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.AddPoints 300"), 1) << "shown floating once, already multiplied";
  EXPECT_EQ(game->roundStats->trisCollected, 1);
  EXPECT_EQ(game->roundStats->trisCollectedThisRegion, 1);

  player->PerfectRegionBonus();
  EXPECT_EQ(Score(), 3300);
  EXPECT_EQ(game->roundStats->extraPoints, 3300);
  // The bonus shows its message at priority 0, the lowest a shown message has here; -1 stands for
  // no message.
  EXPECT_EQ(player->nPlayerMessagePriority, 0);
}

TEST_F(ScoreTest, Score_PointsWaitInTheRemainderUntilItExceedsOne) {
  game->roundStats->multiplier = 2;
  // 0.5 times 2 is exactly 1, and the transfer to the score needs more than 1, so all of it stays
  // in the remainder.
  player->AddPoints(0.5f);
  EXPECT_EQ(Score(), 0) << "a remainder of exactly 1 waits";
  EXPECT_FLOAT_EQ(game->roundStats->pointRemainder, 1.0f);
  // Adds 0.1 to the waiting 1.0. At 1.1 the whole point moves to the score and 0.1 stays behind.
  player->AddPoints(0.05f);
  EXPECT_EQ(Score(), 1);
  EXPECT_NEAR(game->roundStats->pointRemainder, 0.1f, 1e-5f);
  // 20.6 joins the 0.1 left over, which makes 20.7: 20 points are added to the 1 already scored
  // and 0.7 waits. Fractions are carried from call to call, not dropped.
  player->AddPoints(10.3f);
  EXPECT_EQ(Score(), 21);
  EXPECT_NEAR(game->roundStats->pointRemainder, 0.7f, 1e-4f);
  EXPECT_EQ(game->roundStats->currentRegionScore, 21);
  EXPECT_EQ(Stat(PlayerStatType::Score), 21);
  EXPECT_EQ(Stat(PlayerStatType::Score_NoAttachments), 21) << "no ability assigned";
}

// Each tri is scored before it can raise the multiplier, so the fifth still earns 100 and only the
// sixth earns 200.
TEST_F(ScoreTest, Multiplier_ComboRisesInPitchAndLevelsUpAtFive) {
  Unlock({ItemID::Feature_Multiplier});
  engine::SceneObject* coinObj = engine::SceneObject::Create("Coin");
  player->mCoinAudioSource = coinObj->AddComponent<engine::AudioSource>();
  const auto sound = engine::AudioClip::Create("tri", 441, 1, 44100);
  // The pitch climbs by a twelfth of the normal rate with each tri of a combo, in even steps, and
  // the sixth tri starts again at 1 because the fifth completed the combo.
  const float pitches[] = {1, 1 + 1 / 12.0f, 1 + 2 / 12.0f, 1 + 3 / 12.0f, 1 + 4 / 12.0f, 1};
  std::vector<std::string> calls;
  for (int i = 0; i < 6; ++i) {
    const auto c = Recorded([&] { player->NotifyTouchedPowerup(Player::kTri, sound); });
    calls.insert(calls.end(), c.begin(), c.end());
    EXPECT_NEAR(player->lastTouchPitch, pitches[i], 1e-5f) << "tri " << i + 1;
    // Checked inside the loop because the next touch already changes it: the sixth tri takes the
    // combo count from 0 to 1.
    if (i == 4) {
      EXPECT_EQ(game->roundStats->multiplier, 2) << "the fifth tri levels up";
      EXPECT_EQ(game->roundStats->triComboCount, 0);
      EXPECT_NEAR(player->mCoinAudioSource->pitch(), 1 + 4 / 12.0f, 1e-5f);
    }
  }
  EXPECT_EQ(game->roundStats->triComboCount, 1);
  EXPECT_EQ(game->roundStats->currentRoundMaxMultiplier, 2);
  // The tri that levels up adds its pip too, so there is one for each of the six touches.
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.AddTriComboPip"), 6);
  EXPECT_EQ(player->hudObj->multiplierLabel->text(), "2");
  // The statistic is reported when the multiplier rises, not for each tri.
  EXPECT_EQ(Count(calls, "PlayerStats.UpdateStat MultiplierReached"), 1);
  // 100 at 1 five times, then 100 at 2.
  EXPECT_EQ(Score(), 700);
}

// A starting-multiplier item without Feature_Multiplier has no effect. Six tris would be enough to
// level up once, so an unchanged 1 and an empty combo show that the feature gates the counting
// itself.
TEST_F(ScoreTest, Multiplier_WithoutTheFeatureNoCombo) {
  Unlock({ItemID::StartingMultiplier2});
  game->roundStats->multiplier = 1;
  const int32_t messages = player->mPlayerMsgIndex;
  std::vector<std::string> calls = Recorded([&] {
    for (int i = 0; i < 6; ++i) player->NotifyTouchedPowerup(Player::kTri);
    player->ResetMultiplier(true);
  });
  EXPECT_EQ(game->roundStats->multiplier, 1);
  EXPECT_EQ(game->roundStats->triComboCount, 0);
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.AddTriComboPip"), 0);
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.ResetTriComboCount"), 0) << "a reset changes nothing on the HUD";
  EXPECT_EQ(player->mPlayerMsgIndex, messages) << "no message";
}

TEST_F(ScoreTest, Multiplier_StartAndResetTables) {
  struct Case {
    std::initializer_list<ItemID> items;
    int32_t start;
  };
  // StartingMultiplierN gives a start of N + 1, provided the feature is unlocked. The last row
  // holds items 1 and 5 and still yields 6, so the highest item decides and they are not added up.
  const Case starts[] = {
      {{}, 1},
      {{ItemID::StartingMultiplier5}, 1},  // without the feature
      {{ItemID::Feature_Multiplier}, 1},
      {{ItemID::Feature_Multiplier, ItemID::StartingMultiplier1}, 2},
      {{ItemID::Feature_Multiplier, ItemID::StartingMultiplier2}, 3},
      {{ItemID::Feature_Multiplier, ItemID::StartingMultiplier3}, 4},
      {{ItemID::Feature_Multiplier, ItemID::StartingMultiplier4}, 5},
      {{ItemID::Feature_Multiplier, ItemID::StartingMultiplier1, ItemID::StartingMultiplier5}, 6},
  };
  for (const Case& c : starts) {
    Unlock(c.items);
    EXPECT_EQ(Player::GetStartMultiplier(nullptr), c.start);
  }

  struct Reset {
    int32_t from;
    std::initializer_list<ItemID> items;
    int32_t to;
  };
  // A reset takes 5 off but stops at the start multiplier. 10 becomes 5; 3 would become -2 and
  // stops at 1; 8 would become 3 and is held at 6 by StartingMultiplier5. The last row shows that
  // the cut applies without the feature too: 9 becomes 4.
  const Reset resets[] = {
      {4, {ItemID::Feature_Multiplier, ItemID::StartingMultiplier1}, 2},
      {10, {ItemID::Feature_Multiplier}, 5},
      {3, {ItemID::Feature_Multiplier}, 1},
      {8, {ItemID::Feature_Multiplier, ItemID::StartingMultiplier5}, 6},
      {9, {}, 4},
  };
  for (const Reset& r : resets) {
    Unlock(r.items);
    game->roundStats->multiplier = r.from;
    // Starts the combo above 0 so that clearing it can be told apart from leaving it alone.
    game->roundStats->triComboCount = 3;
    // Puts the message line back to empty for each row. Otherwise the last row, which shows no
    // message, would still read the 5 left by the row before.
    player->nPlayerMessagePriority = -1;
    const int32_t before = player->mPlayerMsgIndex;
    player->ResetMultiplier(true);
    EXPECT_EQ(game->roundStats->multiplier, r.to) << "from " << r.from;
    // Only the multiplier itself is cut regardless of the feature; the cleared combo and the
    // message depend on it.
    const bool feature = std::find(r.items.begin(), r.items.end(), ItemID::Feature_Multiplier) != r.items.end();
    EXPECT_EQ(game->roundStats->triComboCount, feature ? 0 : 3);
    EXPECT_EQ(player->mPlayerMsgIndex, before + (feature ? 1 : 0)) << "\"MULTIPLIER REDUCED!\"";
    EXPECT_EQ(player->nPlayerMessagePriority, feature ? 5 : -1);
  }
}

// DetermineHitMultiplier runs as a routine that waits before it resets the multiplier, which
// leaves time for a shield to start. The reset then takes the usual 5 off: 7 becomes 2.
TEST_F(ScoreTest, Multiplier_ContactResetsUnlessAShieldFires) {
  Unlock({ItemID::Feature_Multiplier});
  game->roundStats->multiplier = 7;
  game->mCurrentState = GS_Playing;
  player->StartRoutine(player->DetermineHitMultiplier());
  // Three frames are 0.05 s, half the grace. The 0.1 s that follows brings the total to nine
  // frames, well past it.
  Frames(3);
  EXPECT_EQ(game->roundStats->multiplier, 7) << "a tenth of a second's grace";
  Seconds(0.1f);
  EXPECT_EQ(game->roundStats->multiplier, 2);

  game->roundStats->multiplier = 7;
  player->StartRoutine(player->DetermineHitMultiplier());
  // Raised after the routine has started but within its wait, so the routine has to look at the
  // flag when the wait ends, not when it begins. The flag stays up for 0.2 s, twice the grace.
  player->inShieldSequence = true;
  Seconds(0.2f);
  player->inShieldSequence = false;
  EXPECT_EQ(game->roundStats->multiplier, 7) << "the shield saved it";
}

TEST_F(ScoreTest, Pickups_HeldCapsFollowTheMasterAbilities) {
  struct Case {
    std::initializer_list<ItemID> abilities;
    int32_t held;
    bool jump, shield;
  };
  // Without an ability one of each kind can be held, the first master ability allows two and the
  // second three. Both counts are set to the same number, so a row tells the caps apart: with
  // ShieldMaster2 and JumpMaster, 2 held refuses a jump and still takes a shield.
  const Case cases[] = {
      {{}, 0, true, true},
      {{}, 1, false, false},
      {{ItemID::Ability_JumpMaster}, 1, true, false},
      {{ItemID::Ability_JumpMaster}, 2, false, false},
      {{ItemID::Ability_JumpMaster2}, 2, true, false},
      {{ItemID::Ability_JumpMaster2}, 3, false, false},
      {{ItemID::Ability_ShieldMaster2, ItemID::Ability_JumpMaster}, 2, false, true},
      {{ItemID::Ability_ShieldMaster}, 1, false, true},
  };
  for (const Case& c : cases) {
    Unlock({ItemID::Pickup_Jump}, c.abilities);
    game->roundStats->numJumpPowerups = c.held;
    game->roundStats->numShieldPowerups = c.held;
    EXPECT_EQ(player->CanGrabPowerup(Player::kJump), c.jump) << c.held;
    EXPECT_EQ(player->CanGrabPowerup(Player::kShield), c.shield) << c.held;
    // Tris are not held, so no cap applies to them.
    EXPECT_TRUE(player->CanGrabPowerup(Player::kTri));
  }
  Unlock({ItemID::Pickup_Jump});
  EXPECT_EQ(player->MaxJumps(), 1);
  EXPECT_EQ(player->MaxShields(), 0) << "shields not unlocked";
  // The assigned abilities alone give 3 and 2 here, although neither pickup is in the unlock list.
  Unlock({}, {ItemID::Ability_JumpMaster2, ItemID::Ability_ShieldMaster});
  EXPECT_EQ(player->MaxJumps(), 3);
  EXPECT_EQ(player->MaxShields(), 2);
  // A dead craft takes no pickups. The jump count is set to 0 so that the refusal cannot come from
  // the cap.
  player->bDead = true;
  game->roundStats->numJumpPowerups = 0;
  EXPECT_FALSE(player->CanGrabPowerup(Player::kJump));
  EXPECT_FALSE(player->CanGrabPowerup(Player::kTri));
  player->bDead = false;
}

TEST_F(ScoreTest, Pickups_JumpAndShieldAreHeldAndCounted) {
  Unlock({ItemID::Pickup_Jump, ItemID::Pickup_Shield});
  game->roundStats->numJumpPowerups = 0;
  game->roundStats->numShieldPowerups = 0;
  const auto calls = Recorded([&] {
    player->NotifyTouchedPowerup(Player::kJump);
    player->NotifyTouchedPowerup(Player::kShield);
  });
  EXPECT_EQ(player->NumJumpPowerups(), 1);
  EXPECT_EQ(player->NumShieldPowerups(), 1);
  // The entry carries the pickup's number on the HUD, then the count held and the maximum. With no
  // master ability assigned the maximum is 1.
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.UpdatePickupCount 0 1/1"), 1);
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.UpdatePickupCount 1 1/1"), 1);
  // With false the shield is really spent and the count drops to 0. With true, as for the jump
  // below, only the visuals go and the count stays.
  player->DisableShieldPowerup(false);
  EXPECT_EQ(player->NumShieldPowerups(), 0);
  player->DisableJumpPowerup(true);
  EXPECT_EQ(player->NumJumpPowerups(), 1) << "visuals only";
}

// The index belongs to the class and not to one craft. It has to be 0 when the test begins, since
// the first grab is expected to move it to 1.
TEST_F(ScoreTest, Pickups_GrabSoundsAlternateFromTheSecond) {
  int32_t order[4];
  for (int i = 0; i < 4; ++i) {
    player->NotifyTouchedPowerup(Player::kTri);
    order[i] = Player::mPowerupGrabSoundIdx;
  }
  EXPECT_EQ(order[0], 1);  // sound 2
  EXPECT_EQ(order[1], 0);
  EXPECT_EQ(order[2], 1);
  EXPECT_EQ(order[3], 0);
}

TEST_F(ScoreTest, Pickups_DaylightExtendedOnlyOnTheFirstFiveBoostsEver) {
  player->mPowerupBoostTime = 3;
  int shown = 0;
  for (int i = 0; i < 7; ++i) {
    // The message index rises by one for each message accepted, so the difference over a touch
    // tells whether that boost showed one.
    const int32_t before = player->mPlayerMsgIndex;
    player->NotifyTouchedPowerup(Player::kBoost);
    shown += player->mPlayerMsgIndex - before;
    // A further boost refills the time and does not add to it: after two in a row 3 s are left,
    // not 6.
    EXPECT_FLOAT_EQ(player->mPowerupBoostTimeLeft, 3);
  }
  EXPECT_EQ(shown, 5);
  // The messages stop after five, but the boosts go on being counted, in the lifetime statistic
  // and for the region alike.
  EXPECT_EQ(Stat(PlayerStatType::SpeedBoosts_Collected, true), 7);
  EXPECT_EQ(game->roundStats->currentRegionSpeedBoostsCollected, 7);
  // Seven boosts in a row scale the top speed once. The target is worked out from the definition's
  // maxSpeed each time, so repeats do not compound.
  EXPECT_FLOAT_EQ(player->maxSpeedTarget, player->playerDef->maxSpeed * player->mPowerupBoostMaxSpeedScale);
  player->EndBooster();
  EXPECT_FLOAT_EQ(player->maxSpeedTarget, player->playerDef->maxSpeed);
}

// Pain leaves a quarter of the speed, 100 to 25, and takes 5 off the multiplier, 8 to 3. It also
// counts as a collision and shows its message at priority 5.
TEST_F(ScoreTest, Pickups_PainSlowsTheCraftAndResetsTheMultiplier) {
  Unlock({ItemID::Feature_Multiplier});
  game->roundStats->multiplier = 8;
  player->mDesiredVelocity = {100, 0, 0};
  LogCapture quiet;
  player->NotifyTouchedPowerup(Player::kPain);
  EXPECT_FLOAT_EQ(player->mDesiredVelocity.x, 25);
  EXPECT_EQ(game->roundStats->multiplier, 3);
  EXPECT_EQ(Stat(PlayerStatType::Collisions), 1);
  EXPECT_EQ(player->nPlayerMessagePriority, 5);
}

TEST_F(ScoreTest, Pickups_PainCutsTheMultiplierByFiveButNotBelowTheStartMultiplier) {
  // The result is the larger of multiplier - 5 and the start multiplier. 9 gives 4 and 6 gives
  // exactly 1. With items 1 and 2 the start is 3, so 5 is held at 3 while 12 drops freely to 7.
  struct Case {
    const char* what;
    std::initializer_list<ItemID> unlocks;
    int32_t multiplier, expected;
  } cases[] = {
      {"well above the start", {ItemID::Feature_Multiplier}, 9, 4},
      {"to the start exactly", {ItemID::Feature_Multiplier}, 6, 1},
      {"would fall below the start of 1", {ItemID::Feature_Multiplier}, 3, 1},
      {"would fall below a start of 3",
       {ItemID::Feature_Multiplier, ItemID::StartingMultiplier1, ItemID::StartingMultiplier2}, 5, 3},
      {"a start of 3 well below", {ItemID::Feature_Multiplier, ItemID::StartingMultiplier1, ItemID::StartingMultiplier2},
       12, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unlock(c.unlocks);
    game->roundStats->multiplier = c.multiplier;
    LogCapture quiet;
    player->NotifyTouchedPowerup(Player::kPain);
    EXPECT_EQ(game->roundStats->multiplier, c.expected);
  }
}

TEST_F(ScoreTest, Regions_FirstClearsNothingThenEachRegionIsCounted) {
  player->AdvanceToStage(0);
  // Stages count from 0 and the "region" variable from 1, so stage 0 is region 1. Entering it
  // closes no earlier region, hence no count and no bonus.
  EXPECT_FLOAT_EQ(std::any_cast<float>(*game->GetGameVar("region")), 1);
  EXPECT_EQ(Stat(PlayerStatType::RegionsCleared), 0);
  EXPECT_EQ(Score(), 0) << "no bonus for a region not yet flown";

  // Region 1: 50 points, a tri, flown straight.
  player->AddPoints(50);
  player->NotifyTouchedPowerup(Player::kTri);
  // Entering the next stage closes the one just flown: 50 points, 100 for the tri and 1000 for a
  // region without contact make 1150. The per-region counters are then cleared for the new one.
  player->AdvanceToStage(1);
  EXPECT_FLOAT_EQ(std::any_cast<float>(*game->GetGameVar("region")), 2);
  EXPECT_EQ(Stat(PlayerStatType::RegionsCleared), 1);
  EXPECT_EQ(Score(), 1150) << "50 + a tri + the perfect region";
  EXPECT_EQ(Stat(PlayerStatType::RegionsCleared_TurnLeft), 1) << "straight counts for both";
  EXPECT_EQ(Stat(PlayerStatType::RegionsCleared_TurnRight), 1);
  EXPECT_EQ(Stat(PlayerStatType::Regions_NoTris), 0);
  EXPECT_EQ(game->roundStats->currentRegionScore, 0);
  EXPECT_EQ(game->roundStats->trisCollectedThisRegion, 0);

  // Region 2: 20 points, steered right, a contact.
  player->AddPoints(20);
  game->roundStats->bCurrentRegionTurnedRight = true;
  // The contact flag lives in mStats, while the turn flags live in roundStats. It is set by hand
  // here to withhold the 1000-point bonus.
  game->mStats->bCollidedThisRegion = true;
  EXPECT_EQ(Stat(PlayerStatType::Score_Region), 20) << "region 1's points and bonus went with it";
  player->AdvanceToStage(2);
  EXPECT_EQ(Score(), 1170) << "no bonus after a contact";
  EXPECT_EQ(Stat(PlayerStatType::RegionsCleared), 2);
  // Region 2 was steered right only, so the left count stays at 1 from the straight region and the
  // right count goes to 2.
  EXPECT_EQ(Stat(PlayerStatType::RegionsCleared_TurnLeft), 1);
  EXPECT_EQ(Stat(PlayerStatType::RegionsCleared_TurnRight), 2);
  EXPECT_EQ(Stat(PlayerStatType::Regions_NoTris), 1);
  // The turn flag has to be cleared on the way into a region, or a later straight one would count
  // as a right turn.
  EXPECT_FALSE(game->roundStats->bCurrentRegionTurnedRight);
  EXPECT_EQ(Stat(PlayerStatType::CoinsCollected_Region), 0);
}

TEST_F(ScoreTest, Regions_ScoreRegionHoldsOnlyTheRegionInFlight) {
  player->AdvanceToStage(0);
  player->AddPoints(100);
  // Set so that no bonus is added: the score stays at 100 + 30 = 130, and the region's share is 30
  // alone.
  game->mStats->bCollidedThisRegion = true;
  player->AdvanceToStage(1);
  player->AddPoints(30);
  EXPECT_EQ(Stat(PlayerStatType::Score_Region), 30);
  EXPECT_EQ(Stat(PlayerStatType::Score), 130);
}

TEST_F(ScoreTest, Distance_CountsForwardOnlyAndReportsWholeUnits) {
  game->roundStats->distance = 0;
  game->roundStats->intDistance = 0;
  const int64_t before = Stat(PlayerStatType::DistanceTraveled);
  const float x0 = player->transform().position().x;
  game->roundStats->prevXPos = x0;
  // The forward steps add up to 3.3. After the step back of 5 the full 2.5 counts although it
  // covers old ground, so the reference position follows the craft backwards as well. The
  // statistic receives whole units only: 3, with 0.3 kept in the distance.
  const float steps[] = {0.4f, 0.4f, -5.0f, 2.5f};
  float x = x0;
  for (float dx : steps) {
    x += dx;
    player->transform().SetPosition({x, 3, 0});
    player->UpdateDistanceTraveled();
  }
  EXPECT_NEAR(game->roundStats->distance, 3.3, 1e-4) << "moving backwards never reduces the distance";
  EXPECT_EQ(game->roundStats->intDistance, 3);
  EXPECT_EQ(Stat(PlayerStatType::DistanceTraveled) - before, 3);
}

TEST_F(ScoreTest, Messages_PriorityAndExpiry) {
  // An accepted message raises the index by one and a refused one leaves it alone, so offsets from
  // this base show which calls got through.
  const int32_t base = player->mPlayerMsgIndex;
  // The arguments after the text are the seconds to show it and its priority. Here -1 is no real
  // duration, and 10 outranks the other messages in this test.
  Player::SetPlayerMessage(player, "[Solar Energy Depleted!]", -1, 10, true);
  Player::SetPlayerMessage(player, "MULTIPLIER REDUCED!", 3, 5, true);
  EXPECT_EQ(player->mPlayerMsgIndex, base + 1) << "refused under the depletion message";
  EXPECT_EQ(player->nPlayerMessagePriority, 10);
  Player::SetPlayerMessage(player, "", -1, 0, false);
  EXPECT_EQ(player->nPlayerMessagePriority, 0) << "a clear is always taken";
  Player::SetPlayerMessage(player, "MULTIPLIER REDUCED!", 3, 5, true);
  // The clear took a number too: depletion is base + 1, the clear base + 2 and this message base +
  // 3.
  EXPECT_EQ(player->mPlayerMsgIndex, base + 3);
  EXPECT_EQ(player->nPlayerMessagePriority, 5);
  Player::SetPlayerMessage(player, "PERFECT REGION!", 3, 0, false);
  EXPECT_EQ(player->mPlayerMsgIndex, base + 3) << "a lower priority waits";

  // Two timed messages in a row: the first's expiry leaves the second.
  Seconds(3.1f);
  // Expiry sets the priority to -1, below 0, which lets the next message of priority 0 in.
  EXPECT_EQ(player->nPlayerMessagePriority, -1) << "expired";
  Player::SetPlayerMessage(player, "first", 3, 0, false);
  Seconds(1);
  Player::SetPlayerMessage(player, "second", 3, 0, false);
  // The first message would end at 3 s and the second, shown at 1 s, at 4 s. This brings the clock
  // to 3.5 s, between the two, so the first's expiry has to notice that its message has been
  // replaced. The next second takes it to 4.5 s, past both.
  Seconds(2.5f);
  EXPECT_EQ(player->nPlayerMessagePriority, 0) << "the first's expiry does not clear the second";
  EXPECT_EQ(player->shownPlayerMessage, "second");
  Seconds(1);
  EXPECT_EQ(player->nPlayerMessagePriority, -1);
  EXPECT_EQ(player->shownPlayerMessage, "");
}

TEST_F(ScoreTest, Messages_WithoutAHudSayNothingAndSaySo) {
  player->hudObj = nullptr;
  LogCapture cap;
  // The craft exists but has no HUD: the call logs the fact and returns.
  Player::SetPlayerMessage(player, "PERFECT REGION!", 3, 0, false);
  EXPECT_TRUE(cap.Contains("SetPlayerMessageForTime called with no hud!"));
  Player::SetPlayerMessage(nullptr, "PERFECT REGION!", 3, 0, false);  // no craft: nothing at all
}

TEST_F(ScoreTest, SkyText_RegionNumberStandsWhereTheCraftWillBe) {
  engine::SceneObject* tmpl = engine::SceneObject::Create("SkyText");
  auto textMaterial = engine::Material::Create("Text");
  textMaterial->SetColor({1, 0.5f, 0, 1});
  tmpl->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(textMaterial);
  tmpl->AddComponent<engine::TextMesh>();
  // The template has the same name as the text made from it. Being inactive it is passed over by
  // Find, so the null check below holds for the first region.
  tmpl->SetActive(false);
  player->SkyMessageTemplate = tmpl;

  manager->currentStage = 0;
  player->BeginStageMessage(10);
  EXPECT_EQ(engine::SceneObject::Find("SkyText"), nullptr) << "the first region gets none";

  manager->currentStage = 1;
  player->mDesiredVelocity = {100, 0, 0};
  const Vector3 c = player->transform().position();
  player->BeginStageMessage(10);
  engine::SceneObject* text = engine::SceneObject::Find("SkyText");
  ASSERT_NE(text, nullptr);
  // The number shown is the stage plus one, as in the "region" variable.
  EXPECT_EQ(text->GetComponent<engine::TextMesh>()->text(), "Region2");
  const Vector3 at = text->transform().position();
  // 200 + 650 high, 10.5 s ahead, turned half a degree about the craft.
  EXPECT_NEAR(at.y, 850, 1e-2f);
  // The distance is the craft's speed times the 10 s passed in plus half a second: 1050 units.
  // Turned by half a degree, that is about 1049.96 along x and 9.16 along z.
  const float ahead = 100 * 10.5f;
  EXPECT_NEAR(at.x, c.x + ahead * std::cos(0.5f * engine::Mathf::Deg2Rad), 0.05f);
  // The text may stand on either side of the flight line, so only the size of the sideways offset
  // is checked.
  EXPECT_NEAR(std::abs(at.z - c.z), ahead * std::sin(0.5f * engine::Mathf::Deg2Rad), 0.05f);

  // Faded in from the fog to the template's colour over a second.
  game->mCurrentState = GS_Playing;
  Seconds(1.1f);
  const engine::Color col = text->GetComponent<engine::MeshRenderer>()->material()->color();
  EXPECT_NEAR(col.r, 1, 1e-3f);
  // 0.5 is 127.5 in 8 bits and is stored as 128, which reads back as about 0.502. Comparing with
  // 0.5 would miss the tolerance of 0.001.
  EXPECT_NEAR(col.g, 128 / 255.0f, 1e-3f) << "quantised to 8 bits";

  // Gone within a second of the craft passing it.
  const engine::Ref<engine::SceneObject> ref(text);
  // One unit beyond the text is enough to count as passed.
  player->transform().SetPosition({at.x + 1, 3, 0});
  game->mCurrentState = GS_EditMode;
  Seconds(1.1f);
  // The handle reads as empty once its object is destroyed, whereas the plain pointer text must
  // not be used from here on.
  EXPECT_FALSE(ref.Get());
}

TEST_F(ScoreTest, SkyText_NoTemplateNoText) {
  player->SkyMessageTemplate = nullptr;
  // Without a template there is nothing to copy, and the caller gets null back instead of an
  // object.
  EXPECT_EQ(player->AddSkyMessage("hello", 5, 0, 1), nullptr);
}

TEST_F(ScoreTest, Hud_ResetShowsTheMultiplierAndResetsTheHud) {
  game->roundStats->multiplier = 1234;
  const auto calls = Recorded([&] { Player::ResetHud(player); });
  // The label gets the number with its thousands grouped; numbers below 1,000, such as 12, have no
  // comma.
  EXPECT_EQ(player->hudObj->multiplierLabel->text(), "1,234");
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.UpdateAbilities"), 1);
  EXPECT_EQ(Count(calls, "VantorScreen_GameHud.ResetHud"), 1);
  EXPECT_EQ(Player::GroupedNumber(1234567), "1,234,567");
  EXPECT_EQ(Player::GroupedNumber(12), "12");
}

}  // namespace
