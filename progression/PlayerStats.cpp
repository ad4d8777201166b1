/*
 * Turns what happens in a run into lifetime and per-run totals, objective progress, experience,
 * levels, unlocks and abilities, and moves the lasting part to and from the save keys. The tables
 * come first, then InitializeStats builds the item lookup and loads a record. After that
 * UpdateStat is the way in: it raises the totals and the objective slots, and a met objective adds
 * pending experience. Committing that experience can make a level-up due, which DoLevelup carries
 * out. The progress lives in the record each caller passes in, while this object keeps the tables
 * and the lookup into them.
 */
#include "progression/PlayerStats.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/GameRandom.h"
#include "core/GameSeams.h"
#include "core/GameState.h"
#include "core/StringManager.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "progression/Platform.h"
#include "progression/SaveGame.h"

using engine::Log;

ENGINE_REGISTER_COMPONENT(PlayerStats)

namespace {

constexpr size_t Index(PlayerStatType t) { return static_cast<size_t>(t); }
constexpr size_t Index(ItemID id) { return static_cast<size_t>(id); }

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < PlayerStats::kSlotCount; }

// During a run only runs that count toward leaderboards feed the statistics: those of a built-in world
// with leaderboards, judged by the world the run began in (also from inside a portal world). Outside a
// run every update counts.
bool StatisticsCountNow() {
  const GameState* gs = GameState::Instance();
  if (!gs) return true;
  // The game-over state is judged like play itself, so updates made on the end-of-run screen
  // follow the same rule as those made during the run.
  if (gs->mCurrentState != GS_Playing && gs->mCurrentState != GS_GameOver) return true;
  return gs->IsBuiltInMode() && gs->currentMasterWorldInfo->hasLeaderboards;
}

// A record that InitializeStats never sized (a caller's own record) still takes updates.
void EnsureSized(PlayerCurrentStats& stats) {
  // The lists only ever grow here, so values already counted are kept.
  if (stats.mStatsTotals.size() < kPlayerStatTypeCount) stats.mStatsTotals.resize(kPlayerStatTypeCount, 0);
  if (stats.mCurrentRoundStats.size() < kPlayerStatTypeCount) stats.mCurrentRoundStats.resize(kPlayerStatTypeCount, 0);
}

// Keeps the low 32 bits, so a larger total wraps instead of stopping at the limit: 4294967297
// gives 1.
int32_t LowBits(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Component and tables

void PlayerStats::Reflect(engine::FieldVisitor& v) { engine::Visit(v, "mTableFiles", mTableFiles); }

// An empty file list leaves the tables alone, so tables handed over earlier through SetTables are
// not wiped.
void PlayerStats::Awake() {
  // The save keys are registered from the objective list early in the load sequence, so the tables are
  // read as soon as the scene has made the component.
  if (!mTableFiles.empty()) LoadTables();
}

int PlayerStats::LoadTables() {
  // Puts the whole table part back to its defaults first, so that a second load does not mix with
  // the entries of the one before.
  static_cast<PlayerStatsTables&>(*this) = PlayerStatsTables();
  int problems = 0;
  for (const std::string& file : mTableFiles) problems += LoadResource(file);
  problems += Validate();
  // The lookup holds positions in the previous item table. Once emptied it is rebuilt by the next
  // InitializeStats; until then GetItemUnlock finds nothing and IsItemUnlocked answers false for
  // every item.
  mItemLookup.clear();
  Log::Info("Progression tables: " + std::to_string(mLevelDefs.size()) + " level rows, " +
            std::to_string(mAllObjectives.size()) + " objectives, " + std::to_string(mItemDefs.size()) + " items, " +
            std::to_string(mAbilityDefs.size()) + " abilities");
  if (problems > 0)
    Log::Error(std::to_string(problems) +
               " problem(s) in the progression tables (see above); the game goes on with those entries made harmless");
  return problems;
}

int PlayerStats::SetTables(PlayerStatsTables tables) {
  static_cast<PlayerStatsTables&>(*this) = std::move(tables);
  for (std::string* file : {&mLevelsFile, &mObjectivesFile, &mItemsFile, &mAbilitiesFile})
    if (file->empty()) *file = "(tables given in code)";
  // Same rule as in LoadTables: positions in the replaced item table must not outlive it.
  mItemLookup.clear();
  return Validate();
}

// ---------------------------------------------------------------------------------------------------------
// Statistics

void PlayerStats::UpdateStat(PlayerCurrentStats* stats, PlayerStatType type, int32_t deltaAmount) {
  if (!stats) {
    Log::Error("player current stats was null!");
    return;
  }
  // An update that does not count is dropped whole: no totals, no objective progress, no level
  // check.
  if (!StatisticsCountNow()) return;
  const size_t t = Index(type);
  if (t >= kPlayerStatTypeCount) return;
  EnsureSized(*stats);
  const auto amount = static_cast<int64_t>(deltaAmount);
  // Both totals are raised before anything is tested, because SetStat and CheckObjectiveState
  // below read them back.
  stats->mCurrentRoundStats[t] += amount;
  stats->mStatsTotals[t] += amount;

  if (type == PlayerStatType::Collisions && deltaAmount != 0) stats->bCollidedThisRegion = true;
  // A region cleared without a collision also counts as Regions_NoCollisions, through a nested
  // call so that objectives of that kind advance too. The mark is dropped only after the test.
  // Collision, region cleared, region cleared gives two for RegionsCleared and one for
  // Regions_NoCollisions.
  if (type == PlayerStatType::RegionsCleared && deltaAmount != 0) {
    if (!stats->bCollidedThisRegion) UpdateStat(stats, PlayerStatType::Regions_NoCollisions, 1);
    stats->bCollidedThisRegion = false;
  }

  SetStat(type, true);

  for (int32_t s = 0; s < kSlotCount; ++s) {
    const int32_t index = stats->mCurrentObjectives[static_cast<size_t>(s)];
    const PlayerObjective* obj = GetObjective(index);
    // A completed objective can stay in its slot until another is assigned; skipping it here keeps
    // it from gathering further progress or prompting another level check.
    if (!obj || obj->mType != type || ObjectiveStateOf(*stats, index)) continue;
    stats->mCurrentObjectiveTotals[static_cast<size_t>(s)] += amount;
    // The reward goes to the pending experience, which CheckLevelup does not look at. The check
    // concerns experience committed earlier, and it only marks a level-up as due; DoLevelup is
    // left to the code that commits experience or resets the round.
    if (CheckObjectiveState(*stats, *obj, index, s)) CheckLevelup(*stats);
  }
}

int64_t PlayerStats::GetStat(const PlayerCurrentStats& stats, PlayerStatType type, bool mLifetimeTotal) {
  const auto& values = mLifetimeTotal ? stats.mStatsTotals : stats.mCurrentRoundStats;
  const size_t i = Index(type);
  // A record that was not sized yet, or a kind outside the enum, reads as 0.
  return i < values.size() ? values[i] : 0;
}

void PlayerStats::ResetRound(PlayerCurrentStats* stats) {
  if (!stats) {
    Log::Error("player current stats was null!");
    return;
  }
  // Has to come before the pending experience is zeroed below, or what the last run earned would
  // be lost.
  CommitPendingWithoutPayout(*stats);
  // The slot totals are left as they are. That lets a counter objective gather progress over
  // several runs, while any other objective starts again from zero with these values.
  stats->mCurrentRoundStats.assign(kPlayerStatTypeCount, 0);
  stats->mCurrentRoundPendingXP = 0;
  stats->bCollidedThisRegion = false;
}

void PlayerStats::CommitPendingWithoutPayout(PlayerCurrentStats& stats) const {
  // A level-up that was found due but never carried out would otherwise have taken its experience away.
  if (stats.mPendingLevelup) DoLevelup(stats);
  // At the top level there is nothing to commit toward, so the pending experience stays as it is
  // and ResetRound then zeroes it.
  if (stats.mCurrentRoundPendingXP <= 0 || IsMaxLevel(stats)) return;
  // The payout commits a run's experience on the end-of-run screen; when it did not run to the end (a
  // reward grid that did not match, the player left first), what it left is committed here, the same way.
  Log::Info("Committing " + std::to_string(stats.mCurrentRoundPendingXP) +
            " experience left over from the last run's objectives");
  // Committing one point at a time lets each level-up happen exactly at its threshold, with later
  // points measured against the next level. With 4 gathered, 3 pending and 5 needed, the first
  // point raises the level and leaves 0, and the other two count toward the level after it. Each
  // pass lowers the pending amount by one, so the loop ends.
  while (stats.mCurrentRoundPendingXP > 0 && !IsMaxLevel(stats))
    if (CommitXPAndCheckLevelUp(stats, 1)) DoLevelup(stats);
}

// Passes on only the kinds named in the switch; the others return without a platform call. The
// value sent is that of the current run, except for UserPortalsUsed, which sends the lifetime
// total.
void PlayerStats::SetStat(PlayerStatType type, bool unlockAchievements) {
  const char* name = nullptr;
  bool lifetime = false;
  switch (type) {
    case PlayerStatType::Regions_NoCollisions: name = REGIONS_NO_COLLISIONS; break;
    case PlayerStatType::CoinsCollected_InAir: name = TRIS_AIR_RUN; break;
    case PlayerStatType::CloudsTouched: name = CLOUDS_TOUCHED; break;
    case PlayerStatType::RegionsCleared_Apocalypse: name = REGIONS_CLEARED_APOC; break;
    case PlayerStatType::UserPortalsUsed: name = WORLD_PORTALS, lifetime = true; break;
    default: return;
  }
  // The value comes from the record held by the game state, whichever record UpdateStat was given.
  // Without that record nothing is sent.
  GameState* gs = GameState::Instance();
  if (!gs || !gs->mStats) return;
  int64_t value = GetStat(*gs->mStats, type, lifetime);
  // The platform call takes 32 bits, so a larger total is held at the limit rather than wrapping
  // to a wrong number.
  value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  Platform::SetStat(name, static_cast<int32_t>(value), unlockAchievements);
}

// ---------------------------------------------------------------------------------------------------------
// Objectives

const PlayerObjective* PlayerStats::GetObjective(int32_t index) const {
  // The -1 of an empty slot is answered with null as well, so callers cover empty slots and
  // indexes past the list with one test.
  if (index < 0 || static_cast<size_t>(index) >= mAllObjectives.size()) return nullptr;
  return &mAllObjectives[static_cast<size_t>(index)];
}

int32_t PlayerStats::GetNumObjectivesForCurrentLevel(const PlayerCurrentStats& stats) const {
  // Counts the slots and not the objectives in them: the answer is 3 at every level, empty slots
  // included.
  return static_cast<int32_t>(stats.mCurrentObjectives.size());
}

bool PlayerStats::IsAssignedObjective(int32_t objIndex, const PlayerCurrentStats& stats) const {
  // Without this test, -1 would be found in any empty slot and reported as assigned.
  if (objIndex < 0) return false;
  return std::find(stats.mCurrentObjectives.begin(), stats.mCurrentObjectives.end(), objIndex) !=
         stats.mCurrentObjectives.end();
}

bool PlayerStats::ObjectiveStateOf(const PlayerCurrentStats& stats, int32_t index) const {
  // An index beyond the recorded states reads as not completed, so a record with a shorter list
  // can still be asked.
  return index >= 0 && static_cast<size_t>(index) < stats.mObjectiveStates.size() &&
         stats.mObjectiveStates[static_cast<size_t>(index)];
}

bool PlayerStats::ObjectiveIsComplete(const PlayerCurrentStats& stats, int32_t objectiveIndex) const {
  return ObjectiveStateOf(stats, objectiveIndex);
}

bool PlayerStats::ValidateObjective(const PlayerCurrentStats& stats, int32_t objectiveIndex, bool ignoreAssigned) const {
  const PlayerObjective* obj = GetObjective(objectiveIndex);
  // An index past the list (the list was shortened since the save) or an entry without a kind can never
  // be met: neither is offered, and a slot holding one is refilled on loading.
  if (!obj || obj->mType == PlayerStatType::Undefined) return false;
  if (ObjectiveStateOf(stats, objectiveIndex)) return false;
  // Loading passes ignoreAssigned as true, because it tests an objective that already sits in a
  // slot and would otherwise be refused for exactly that.
  if (!ignoreAssigned && IsAssignedObjective(objectiveIndex, stats)) return false;
  // Kinds that depend on a pickup or a mode are accepted only once its item is unlocked. The
  // answer therefore depends on the item lookup and on the record's unlocks, and both must be in
  // place first.
  switch (obj->mType) {
    case PlayerStatType::SpeedBoosts_Collected: return IsItemUnlocked(stats, ItemID::Pickup_SpeedBoost);
    case PlayerStatType::JumpPowerupsUsed: return IsItemUnlocked(stats, ItemID::Pickup_Jump);
    case PlayerStatType::WarpsUsed: return IsItemUnlocked(stats, ItemID::Pickup_RegionWarp);
    case PlayerStatType::ShieldsUsed: return IsItemUnlocked(stats, ItemID::Pickup_Shield);
    case PlayerStatType::RegionsCleared_Apocalypse: return IsItemUnlocked(stats, ItemID::Feature_ApocalypseMode);
    default: return true;
  }
}

int32_t PlayerStats::FindValidObjectiveIndex(const PlayerCurrentStats& stats, int32_t slotIdx) const {
  // Scores every objective for the slot and returns the best one, or -1 when the player is at the
  // top level or nothing fits.
  if (IsMaxLevel(stats) || mAllObjectives.empty()) return -1;
  int32_t best = -1;
  int32_t bestScore = std::numeric_limits<int32_t>::min();
  for (size_t i = 0; i < mAllObjectives.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    const PlayerObjective& obj = mAllObjectives[i];
    // Refused objectives keep this score. One of them may end up as the best found, but the test
    // for a positive score at the end turns it into -1.
    int32_t score = -10000;
    if (ValidateObjective(stats, index, false)) {
      score = 1000;
      // Each slot already holding the same kind costs one point, as much as a reward one too
      // small, so between otherwise equal objectives a kind not yet held wins.
      for (int32_t held : stats.mCurrentObjectives)
        if (const PlayerObjective* other = GetObjective(held); other && other->mType == obj.mType) --score;
      // Each slot favours its own reward (slot 0 one point, slot 2 three); overshooting costs double.
      const int32_t d = obj.mXPReward - (slotIdx + 1);
      // Slot 1 favours a reward of 2: that scores 1000, a reward of 1 scores 999 and a reward of 3
      // scores 998, before the deduction for kinds already held.
      if (d > 0) score -= 2 * d;
      else if (d < 0) score += d;
    }
    // Only a strictly better score replaces the best, so among equals the one earliest in the list
    // is taken and the choice is repeatable.
    if (score > bestScore) {
      bestScore = score;
      best = index;
    }
  }
  // A valid objective can fail this too: a reward 500 or more above the slot's own brings its
  // score down to 0 or less.
  return bestScore > 0 ? best : -1;
}

int32_t PlayerStats::AssignObjectiveForSlot(int32_t slotIndex, PlayerCurrentStats& stats) const {
  if (!ValidSlot(slotIndex)) return -1;
  const auto s = static_cast<size_t>(slotIndex);
  // The slot is emptied before the search. Otherwise its old objective would count as assigned,
  // and its kind would cost the other objectives of that kind a point.
  stats.mCurrentObjectives[s] = -1;
  const int32_t index = FindValidObjectiveIndex(stats, slotIndex);
  stats.mCurrentObjectives[s] = index;
  // The total belongs to the slot and not to the objective, so without this the new objective
  // would inherit the progress of the old one.
  stats.mCurrentObjectiveTotals[s] = 0;
  return index;
}

bool PlayerStats::CheckObjectiveState(PlayerCurrentStats& stats, const PlayerObjective& obj, int32_t objectiveIndex,
                                      int32_t slotIndex) const {
  int64_t progress = 0;
  // A counter objective is measured by what its slot has gathered since it was assigned, any other
  // by the value of the current run alone.
  if (obj.mIsCounterValue) {
    if (!ValidSlot(slotIndex)) return false;
    progress = stats.mCurrentObjectiveTotals[static_cast<size_t>(slotIndex)];
  } else {
    progress = GetStat(stats, obj.mType, false);
  }
  if (progress < static_cast<int64_t>(obj.mValue)) return false;
  // The stored state makes sure the reward is paid once: for an objective already completed the
  // method still returns true but adds no experience.
  if (objectiveIndex >= 0 && !ObjectiveStateOf(stats, objectiveIndex)) {
    // The list is grown when the record holds fewer states than the index needs; states already
    // recorded keep their place.
    if (stats.mObjectiveStates.size() <= static_cast<size_t>(objectiveIndex))
      stats.mObjectiveStates.resize(std::max(mAllObjectives.size(), static_cast<size_t>(objectiveIndex) + 1), false);
    stats.mObjectiveStates[static_cast<size_t>(objectiveIndex)] = true;
    stats.mCurrentRoundPendingXP += obj.mXPReward;
  }
  return true;
}

// Tests each filled slot again without adding progress, so an objective whose target is reached
// but not yet recorded is completed now. Its reward becomes pending experience; no level check is
// made here.
void PlayerStats::EndRoundFixObjectives(PlayerCurrentStats& stats) const {
  for (int32_t s = 0; s < kSlotCount; ++s) {
    const int32_t index = stats.mCurrentObjectives[static_cast<size_t>(s)];
    if (const PlayerObjective* obj = GetObjective(index)) CheckObjectiveState(stats, *obj, index, s);
  }
}

// A completed objective reports a progress of -1 along with bCompleted, so callers must look at
// the flag before showing the number. False is returned only for an uncompleted counter objective
// asked about with a slot outside 0 to 2.
bool PlayerStats::GetObjectiveProgress(const PlayerCurrentStats& stats, const PlayerObjective& obj, int32_t objIndex,
                                       int32_t slotIndex, int32_t& progress, bool& bCompleted) const {
  bCompleted = ObjectiveStateOf(stats, objIndex);
  if (bCompleted) {
    progress = -1;
    return true;
  }
  if (obj.mIsCounterValue) {
    if (!ValidSlot(slotIndex)) {
      Log::Error("Objective totals borked");
      progress = 0;
      return false;
    }
    progress = LowBits(stats.mCurrentObjectiveTotals[static_cast<size_t>(slotIndex)]);
    return true;
  }
  progress = LowBits(GetStat(stats, obj.mType, false));
  return true;
}

std::string PlayerStats::GetObjectiveTypeDescr(const PlayerObjective& obj) {
  // The text key joins the kind's name and the way it is measured: Score gives "Score_total" for a
  // counter objective and "Score_round" for any other. Without a text for the key the description
  // is empty.
  const std::string key = std::string(PlayerStatTypeName(obj.mType)) + (obj.mIsCounterValue ? "_total" : "_round");
  std::string text = StringManager::GetString(key, true).value_or(std::string());
  const std::string target = GetObjectiveComparisonDesc(obj.mValue);
  // The search resumes behind the inserted number, so every placeholder is filled and the inserted
  // text is not scanned again.
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + target.size()))
    text.replace(at, 3, target);
  return text;
}

std::string PlayerStats::GetObjectiveComparisonDesc(int64_t val) {
  const bool negative = val < 0;
  // Through the unsigned value, so that the smallest 64-bit number has a magnitude too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(val) : static_cast<uint64_t>(val);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 1234567 has six
    // left at the second digit and three at the fifth, giving 1,234,567. The test on i keeps 123
    // from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

void PlayerStats::ForceObjectiveFinish(PlayerCurrentStats* stats, int32_t index) {
  if (!stats) {
    Log::Error("player current stats was null!");
    return;
  }
  // Here index is a slot number and not an objective index; -1 takes the first slot with an
  // uncompleted objective. At most one slot is chosen per call.
  for (int32_t s = 0; s < kSlotCount; ++s) {
    if (index != -1 && index != s) continue;
    const int32_t objIndex = stats->mCurrentObjectives[static_cast<size_t>(s)];
    const PlayerObjective* obj = GetObjective(objIndex);
    if (!obj || ObjectiveStateOf(*stats, objIndex)) continue;
    Log::Info("Forcing objective complete: " + std::to_string(s));
    // Adds the full target on top of any progress made, through the normal path, so the totals and
    // other slots of the same kind advance as well. It has no effect while statistics do not
    // count.
    UpdateStat(stats, obj->mType, obj->mValue);
    return;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Levels and experience

int32_t PlayerStats::XPRequiredForLevel(int32_t level) const {
  // Row 0 holds the cost of reaching level 2, since level 1 is where a player starts; level 5 is
  // found in row 3. The 64-bit subtraction cannot overflow even for the smallest level.
  const int64_t row = static_cast<int64_t>(level) - 2;
  if (row < 0 || row >= static_cast<int64_t>(mLevelDefs.size())) {
    Log::Error("XPRequiredForLevel called with level " + std::to_string(level) + ", but that data doesn't exist");
    return 1;
  }
  return mLevelDefs[static_cast<size_t>(row)].requiredXP;
}

// Takes the cost off the gathered experience at once and marks the level-up as due: with 7
// gathered and 5 needed, 2 remain. The level itself does not change until DoLevelup runs, so a
// true result must be followed by it.
bool PlayerStats::CheckLevelup(PlayerCurrentStats& stats) const {
  if (IsMaxLevel(stats)) return false;
  const int32_t need = XPRequiredForLevel(stats.Level + 1);
  if (stats.mXpTowardsNextLevel < need) return false;
  stats.mXpTowardsNextLevel -= need;
  stats.mPendingLevelup = true;
  if (engine::Application::isDevelopmentBuild())
    Log::Info("CheckLevelUp returned true. New XPTowardsNextLevel: " + std::to_string(stats.mXpTowardsNextLevel));
  return true;
}

bool PlayerStats::CommitXPAndCheckLevelUp(PlayerCurrentStats& stats, int32_t xpAmount) const {
  // Nothing moves at the top level, so the pending amount does not shrink. A loop that commits
  // until nothing is pending must test for the top level itself.
  if (IsMaxLevel(stats)) return false;
  stats.mXpTowardsNextLevel += xpAmount;
  stats.mCurrentRoundPendingXP -= xpAmount;
  if (engine::Application::isDevelopmentBuild())
    Log::Info("Committed " + std::to_string(xpAmount) +
              " towards next level. XpTowardsNextLevel: " + std::to_string(stats.mXpTowardsNextLevel));
  // A level-up already found due (an objective completed with enough gathered experience) is answered
  // first; testing again now would take a second level's experience for the same level.
  if (stats.mPendingLevelup) return true;
  return CheckLevelup(stats);
}

void PlayerStats::DoLevelup(PlayerCurrentStats& stats) const {
  // The mark is dropped at the top level too, so that a level-up that cannot happen does not stay
  // due.
  if (IsMaxLevel(stats)) {
    stats.mPendingLevelup = false;
    return;
  }
  // Must be read before the level is raised: the row at Level - 1 belongs to the level about to be
  // reached, so at level 1 it is row 0, which holds the unlocks of level 2.
  if (const PlayerLevelDefinition* row = GetObjectiveInfoForCurrentLevel(stats)) {
    if (stats.mUnlockedItems.size() < kItemIDCount) stats.mUnlockedItems.resize(kItemIDCount, false);
    for (ItemID id : row->mUnlocks)
      if (id != ItemID::Undefined && Index(id) < stats.mUnlockedItems.size()) stats.mUnlockedItems[Index(id)] = true;
  }
  ++stats.Level;
  stats.mPendingLevelup = false;
  seam::OstrelAnalytics::SendLevelUp(stats.Level);
  // Comes after the unlocks above, because an upgrade replaces an assigned ability only once its
  // own item is unlocked.
  CheckUpgradeAbilities(stats);
  Platform::SetStat(LEVEL, stats.Level, true);
  seam::ScreenOps::SetWorldsDirty(false, true);
}

const PlayerLevelDefinition* PlayerStats::GetObjectiveInfoForCurrentLevel(const PlayerCurrentStats& stats) const {
  if (IsMaxLevel(stats)) return nullptr;
  return GetLevelDef(stats, stats.Level - 1);
}

const PlayerLevelDefinition* PlayerStats::GetLevelDef(const PlayerCurrentStats&, int32_t level) const {
  // Despite its name, level is a row number counted from 0; GetObjectiveInfoForCurrentLevel passes
  // Level - 1 to get the row of the next level.
  if (level < 0 || static_cast<size_t>(level) >= mLevelDefs.size()) return nullptr;
  return &mLevelDefs[static_cast<size_t>(level)];
}

void PlayerStats::ForceLevelUp(PlayerCurrentStats* stats) const {
  if (!stats) {
    Log::Error("player current stats was null!");
    return;
  }
  if (IsMaxLevel(*stats)) return;
  ++stats->Level;
  // Rebuilds the unlocks from the table for the new level. The gathered and the pending experience
  // are not touched.
  AutoUnlockItemsFromLevel(*stats);
  seam::ScreenOps::SetWorldsDirty(false, true);
}

void PlayerStats::ForceToLevelWithObjectives(PlayerCurrentStats& stats, int32_t level) {
  // Levels run from 1 to 24: a target beyond them is the nearest level, never a loop that cannot end.
  const int32_t target = std::clamp(level, 1, kMaxLevel);
  if (target != level)
    Log::Warning("ForceToLevelWithObjectives: level " + std::to_string(level) + " is outside 1 to " +
                 std::to_string(kMaxLevel) + "; going to " + std::to_string(target));
  auto completed = [&stats] { return std::count(stats.mObjectiveStates.begin(), stats.mObjectiveStates.end(), true); };
  while (stats.Level < target) {
    const int32_t levelBefore = stats.Level;
    const auto completedBefore = completed();
    // If every slot holds the reward it favours, one pass earns 3 x 1 + 2 x 2 + 1 x 3 = 10
    // experience. Each call stops early when the target level is reached.
    CompleteSomeObjectives(stats, 0, 3, target);
    CompleteSomeObjectives(stats, 1, 2, target);
    CompleteSomeObjectives(stats, 2, 1, target);
    // A pass that neither raised the level nor completed an objective would repeat itself without
    // end, so the loop stops there, short of the target.
    if (stats.Level == levelBefore && completed() == completedBefore) {
      Log::Warning("ForceToLevelWithObjectives: no objective is left to complete; stopping at level " +
                   std::to_string(stats.Level));
      break;
    }
  }
  Log::Info("Complete! Level: " + std::to_string(stats.Level));
  SerializeStats(stats, true);
}

void PlayerStats::CompleteSomeObjectives(PlayerCurrentStats& stats, int32_t slotIdx, int32_t numToComplete,
                                         int32_t levelCap) {
  if (!ValidSlot(slotIdx)) return;
  for (int32_t n = 0; n < numToComplete; ++n) {
    const int32_t index = stats.mCurrentObjectives[static_cast<size_t>(slotIdx)];
    const PlayerObjective* obj = GetObjective(index);
    // Tested before each objective, so the level is not pushed past the cap by rewards still to
    // come.
    if (!obj || stats.Level >= levelCap) return;
    if (ObjectiveStateOf(stats, index)) continue;
    UpdateStat(&stats, obj->mType, obj->mValue);
    // The whole reward is committed at once, which raises the level by one at most; experience
    // beyond the cost stays gathered for the next check.
    if (stats.mCurrentRoundPendingXP > 0 && CommitXPAndCheckLevelUp(stats, stats.mCurrentRoundPendingXP))
      DoLevelup(stats);
    AssignObjectiveForSlot(slotIdx, stats);
    // Zeroes the run values, or the amount just added would count toward the next objective of the
    // same kind.
    ResetRound(&stats);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Items

void PlayerStats::InitItemLookup() {
  // A filled lookup is kept until LoadTables or SetTables empties it, so setting up a record again
  // costs nothing here.
  if (!mItemLookup.empty()) return;
  mItemLookup.assign(kItemIDCount, -1);
  // When two entries name the same item, the later one in the table is the one found.
  for (size_t i = 0; i < mItemDefs.size(); ++i) {
    const auto id = static_cast<int32_t>(mItemDefs[i].mItemID);
    if (id < 0 || static_cast<size_t>(id) >= kItemIDCount) {
      Log::Error("Error: Item lookup tried to access invalid item index: " + std::to_string(id));
      continue;
    }
    // Undefined stands for "no item"; an entry for it must not make it unlockable.
    if (id != 0) mItemLookup[static_cast<size_t>(id)] = static_cast<int32_t>(i);
  }
}

const ItemUnlock* PlayerStats::GetItemUnlock(ItemID id) const {
  const size_t i = Index(id);
  // Also gives null while the lookup has not been built, whatever the item table holds.
  if (i >= mItemLookup.size() || mItemLookup[i] < 0) return nullptr;
  return &mItemDefs[static_cast<size_t>(mItemLookup[i])];
}

bool PlayerStats::IsItemUnlocked(const PlayerCurrentStats& stats, ItemID itemID) const {
  const size_t i = Index(itemID);
  // Both are needed: an item unlocked by a level row but without an entry in the item table still
  // counts as locked.
  return GetItemUnlock(itemID) && i < stats.mUnlockedItems.size() && stats.mUnlockedItems[i];
}

void PlayerStats::AutoUnlockItemsFromLevel(PlayerCurrentStats& stats) const {
  // The unlocks are not stored, so they are worked out afresh from the level; whatever was set
  // before is dropped.
  stats.mUnlockedItems.assign(kItemIDCount, false);
  // A player at level 4 has earned rows 0 to 2, the rows of levels 2, 3 and 4. At level 1 the
  // count is 0 and nothing is unlocked, and a level beyond the table stops at its last row.
  const int64_t rows = std::min<int64_t>(static_cast<int64_t>(stats.Level) - 1, static_cast<int64_t>(mLevelDefs.size()));
  for (int64_t r = 0; r < rows; ++r)
    for (ItemID id : mLevelDefs[static_cast<size_t>(r)].mUnlocks)
      if (id != ItemID::Undefined && Index(id) < kItemIDCount) stats.mUnlockedItems[Index(id)] = true;
}

int32_t PlayerStats::GetLevelToUnlockItem(ItemID item) const {
  for (size_t r = 0; r < mLevelDefs.size(); ++r) {
    const auto& unlocks = mLevelDefs[r].mUnlocks;
    // Row 0 is earned on reaching level 2, hence the offset. The first row that lists the item
    // decides, and -1 means no level unlocks it.
    if (std::find(unlocks.begin(), unlocks.end(), item) != unlocks.end()) return static_cast<int32_t>(r) + 2;
  }
  return -1;
}

void PlayerStats::ValidateDecalAssignments(PlayerCurrentStats& stats) const {
  // A decal is kept only while the area it sits on is unlocked, so the unlocks must be up to date
  // before this runs.
  if (!IsItemUnlocked(stats, ItemID::Feature_BadgeArea1)) stats.leftDecal = -1;
  if (!IsItemUnlocked(stats, ItemID::Feature_BadgeArea2)) stats.rightDecal = -1;
}

// ---------------------------------------------------------------------------------------------------------
// Abilities

int32_t PlayerStats::UnlockedAbilities(const PlayerCurrentStats& stats) const {
  // Asked from the highest slot down, so one unlocked slot item decides the count by itself. The
  // first slot opens with Ability_Magnet.
  if (IsItemUnlocked(stats, ItemID::Item_AbilitySlot3)) return 3;
  if (IsItemUnlocked(stats, ItemID::Item_AbilitySlot2)) return 2;
  if (IsItemUnlocked(stats, ItemID::Ability_Magnet)) return 1;
  return 0;
}

void PlayerStats::SetAbilityActive(PlayerCurrentStats& stats, int32_t abilityIdx, int32_t slotIdx, bool active) {
  if (!ValidSlot(slotIdx)) return;
  // Switching off empties the slot whichever ability it holds; abilityIdx is not compared with it.
  stats.mAssignedAbilities[static_cast<size_t>(slotIdx)] = active ? abilityIdx : -1;
}

bool PlayerStats::AutoAssignAbility(PlayerCurrentStats& stats, int32_t abilityIdx) const {
  // At least one slot is usable here, even where UnlockedAbilities would answer 0.
  const int32_t usable = IsItemUnlocked(stats, ItemID::Item_AbilitySlot3)   ? 3
                         : IsItemUnlocked(stats, ItemID::Item_AbilitySlot2) ? 2
                                                                            : 1;
  for (int32_t s = 0; s < usable; ++s) {
    if (stats.mAssignedAbilities[static_cast<size_t>(s)] == -1) {
      Log::Info("slot was empty: " + std::to_string(s));
      stats.mAssignedAbilities[static_cast<size_t>(s)] = abilityIdx;
      return true;
    }
  }
  // With all usable slots taken, the last of them is overwritten: slot 1 when two are usable. So
  // the ability is placed in every case and the result is true.
  stats.mAssignedAbilities[static_cast<size_t>(usable - 1)] = abilityIdx;
  return true;
}

bool PlayerStats::IsAbilityActive(const PlayerCurrentStats& stats, ItemID abilityID) const {
  // An assigned ability whose item is locked does not count as active.
  if (!IsItemUnlocked(stats, abilityID)) return false;
  for (int32_t idx : stats.mAssignedAbilities)
    if (idx >= 0 && static_cast<size_t>(idx) < mAbilityDefs.size() && mAbilityDefs[static_cast<size_t>(idx)].Item == abilityID)
      return true;
  return false;
}

bool PlayerStats::PlayerHasAttachments(const PlayerCurrentStats& stats) {
  return std::any_of(stats.mAssignedAbilities.begin(), stats.mAssignedAbilities.end(), [](int32_t i) { return i >= 0; });
}

int32_t PlayerStats::GetReplacementAbilityIdx(const PlayerAbility& a, const PlayerCurrentStats& stats) const {
  // Base abilities replace "Undefined": an entry without an item must not be taken for their upgrade.
  if (a.Item == ItemID::Undefined) return -1;
  // The first entry in table order that replaces this item and is itself unlocked is taken.
  for (size_t i = 0; i < mAbilityDefs.size(); ++i)
    if (mAbilityDefs[i].ReplaceItem == a.Item && IsItemUnlocked(stats, mAbilityDefs[i].Item))
      return static_cast<int32_t>(i);
  return -1;
}

void PlayerStats::CheckUpgradeAbilities(PlayerCurrentStats& stats) const {
  for (int32_t& idx : stats.mAssignedAbilities) {
    if (idx < 0 || static_cast<size_t>(idx) >= mAbilityDefs.size()) continue;
    const int32_t upgrade = GetReplacementAbilityIdx(mAbilityDefs[static_cast<size_t>(idx)], stats);
    // The reference writes the upgrade straight into the slot. Each call moves a slot one step, so
    // a chain of two upgrades takes two calls.
    if (upgrade >= 0) idx = upgrade;
  }
}

// ---------------------------------------------------------------------------------------------------------
// Progress keys

void PlayerStats::RegisterSaveKeys(std::vector<SaveKeySignature>& keys) const {
  auto add = [&keys](std::string key, SaveKeyType type, SaveValue def, SaveUpdateType rule) {
    keys.emplace_back(std::move(key), type, std::move(def), rule);
  };
  add(STATNAME_LEVEL, SaveKeyType::Int, int32_t{1}, SaveUpdateType::Greater);
  add(STATNAME_XP_TO_NEXT_LEVEL, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add("datecode", SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add("leftDecal", SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Never);
  add("rightDecal", SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Never);
  // The slot number is appended to each key, giving endings 0 to 2; SerializeStats builds the same
  // keys and has to stay in step.
  for (int s = 0; s < kSlotCount; ++s) {
    const std::string n = std::to_string(s);
    add(STATNAME_ABILITY_SLOT + n, SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Never);
    add(STATNAME_OBJECTIVE_SLOT + n, SaveKeyType::Int, int32_t{-1}, SaveUpdateType::Greater);
    add(STATNAME_OBJECTIVE_PROGRESS + n, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  }
  // Starts at 1 because Undefined has no key; the loop in SerializeStats starts at the same value.
  for (size_t t = 1; t < kPlayerStatTypeCount; ++t)
    add(PlayerStatTypeName(static_cast<PlayerStatType>(t)), SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  // The keys follow the position in the objective list, so the tables must be loaded before this
  // call. Inserting an objective anywhere but at the end shifts the stored states of those behind
  // it onto their neighbours.
  for (size_t i = 0; i < mAllObjectives.size(); ++i)
    add(STATNAME_OBJECTIVE_STATE + std::to_string(i), SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
}

bool PlayerStats::SerializeStats(PlayerCurrentStats& stats, bool save) const {
  // The order matters: loading decides from what it has already read.
  SaveGame::SerializeItem(stats.Level, STATNAME_LEVEL, save, 1);
  SaveGame::SerializeItem(stats.mXpTowardsNextLevel, STATNAME_XP_TO_NEXT_LEVEL, save, 0);
  // The unlocks are derived from the level just read, and the ability, objective and decal checks
  // further down all ask for them.
  if (!save) {
    if (stats.Level > kMaxLevel) {
      Log::Info("Level exceeded the max!");
      stats.Level = kMaxLevel;
    }
    AutoUnlockItemsFromLevel(stats);
  }
  // The record must have been sized beforehand, as InitializeStats does; any other size ends the
  // call with false.
  if (stats.mStatsTotals.size() != kPlayerStatTypeCount) {
    Log::Error("Error trying to serialize player stats!");
    return false;
  }
  for (size_t t = 1; t < kPlayerStatTypeCount; ++t)
    SaveGame::SerializeItem(stats.mStatsTotals[t], PlayerStatTypeName(static_cast<PlayerStatType>(t)), save, 0);
  for (int s = 0; s < kSlotCount; ++s)
    SaveGame::SerializeItem(stats.mAssignedAbilities[static_cast<size_t>(s)], STATNAME_ABILITY_SLOT + std::to_string(s),
                            save, -1);
  if (!save) {
    for (int s = 0; s < kSlotCount; ++s) {
      int32_t& idx = stats.mAssignedAbilities[static_cast<size_t>(s)];
      // An index that names no ability (the ability table was shortened) would reach screens that index
      // the table with it.
      if (idx < -1 || idx >= static_cast<int32_t>(mAbilityDefs.size())) {
        Log::Warning("ability_slot_" + std::to_string(s) + " held " + std::to_string(idx) +
                     ", which is no ability; the slot is emptied");
        idx = -1;
      }
    }
    // Follows the range check, so only abilities that exist are looked at, and turns a stored base
    // ability into its unlocked upgrade.
    CheckUpgradeAbilities(stats);
    // A new record holds 0 in each slot, which would name the first objective as assigned and keep
    // the searches below from offering it.
    stats.mCurrentObjectives = {-1, -1, -1};
  }

  if (stats.mObjectiveStates.size() != mAllObjectives.size()) stats.mObjectiveStates.resize(mAllObjectives.size(), false);
  for (size_t i = 0; i < mAllObjectives.size(); ++i) {
    // The state passes through an integer, since an element of vector<bool> cannot be bound to a
    // plain reference; on loading only 1 counts as completed.
    int32_t state = stats.mObjectiveStates[i] ? 1 : 0;
    SaveGame::SerializeItem(state, STATNAME_OBJECTIVE_STATE + std::to_string(i), save, 0);
    if (!save) stats.mObjectiveStates[i] = state == 1;
  }

  for (int32_t s = 0; s < kSlotCount; ++s) {
    const auto slot = static_cast<size_t>(s);
    const std::string n = std::to_string(s);
    // Found after the states and unlocks are in place, since the search depends on both, and slot
    // by slot, because each slot filled changes what is free for the next.
    const int32_t fallback = FindValidObjectiveIndex(stats, s);
    SaveGame::SerializeItem(stats.mCurrentObjectives[slot], STATNAME_OBJECTIVE_SLOT + n, save, fallback);
    SaveGame::SerializeItem(stats.mCurrentObjectiveTotals[slot], STATNAME_OBJECTIVE_PROGRESS + n, save, 0);
    if (save) continue;
    const int32_t index = stats.mCurrentObjectives[slot];
    // Only the slots before this one are compared, so the first holder of a doubled objective
    // keeps it.
    const bool heldEarlier =
        index >= 0 && std::find(stats.mCurrentObjectives.begin(), stats.mCurrentObjectives.begin() + s, index) !=
                          stats.mCurrentObjectives.begin() + s;
    // A merge of two copies can put one objective into two slots; the later slot gets another.
    if (index >= 0 && (heldEarlier || !ValidateObjective(stats, index, true))) {
      Log::Info("Attempting to fix broken objective. Objective index:" + std::to_string(index));
      // Emptied before the search, so that the rejected objective does not weigh on the choice as
      // one still held.
      stats.mCurrentObjectives[slot] = -1;
      stats.mCurrentObjectives[slot] = FindValidObjectiveIndex(stats, s);
      stats.mCurrentObjectiveTotals[slot] = 0;
    }
  }
  // Slots still empty are tried once more now that all three have been read and repaired; a slot
  // stays at -1 if nothing fits.
  if (!save)
    for (int32_t s = 0; s < kSlotCount; ++s)
      if (stats.mCurrentObjectives[static_cast<size_t>(s)] == -1) AssignObjectiveForSlot(s, stats);

  SaveGame::SerializeItem(stats.mSaveDateCode, "datecode", save, -1);
  SaveGame::SerializeItem(stats.leftDecal, "leftDecal", save, -1);
  SaveGame::SerializeItem(stats.rightDecal, "rightDecal", save, -1);
  // Runs after both decals have been read, or the loaded values would overwrite its result.
  if (!save) ValidateDecalAssignments(stats);
  return true;
}

void PlayerStats::SaveToDisk(PlayerCurrentStats& stats, bool saveOnline) const {
  // Brings the save keys up to date from the record first, since the call below is given no record
  // to take values from.
  SerializeStats(stats, true);
  SaveGame::Save(false, saveOnline, false);
}

void PlayerStats::InitializeStats(PlayerCurrentStats& stats) {
  numStats = static_cast<int32_t>(kPlayerStatTypeCount);
  stats.mStatsTotals.assign(kPlayerStatTypeCount, 0);
  stats.mCurrentRoundStats.assign(kPlayerStatTypeCount, 0);
  stats.mCurrentObjectiveTotals = {};
  stats.mAssignedAbilities = {-1, -1, -1};
  stats.Level = 1;
  // A record set up again (a full reset) has nothing pending from before.
  stats.mCurrentRoundPendingXP = 0;
  stats.mPendingLevelup = false;
  stats.bCollidedThisRegion = false;
  // Must be ready before the load below. Without it every item would count as locked, so stored
  // objectives that need a pickup would be replaced and both decals removed.
  InitItemLookup();
  GameState* gs = GameState::Instance();
  // Without a game state the seed is taken from the random module directly, so a record can also
  // be set up on its own.
  const int32_t seed = gs ? gs->GetDateSeed() : GameRandom::GetDateSeed(-1, GameState::DateCode);
  GameRandom::Init(seed);
  stats.mObjectiveStates.assign(mAllObjectives.size(), false);
  SerializeStats(stats, false);
  if (Platform::IsInitialized()) Platform::StatsPostLoad(stats);
  // Set after the load, which has just put the stored date code into this field.
  stats.mSaveDateCode = gs ? gs->GetDateSeed() : seed;
}

void PlayerStats::ResetAllStats(PlayerCurrentStats& stats) {
  // These two values are read before the keys are reset and written back afterwards, so they
  // survive a full reset of the progress.
  const int32_t quality = SaveGame::GetInt("Quality", 0);
  const int32_t acceptedTerms = SaveGame::GetInt("acceptedTerms", 0);
  SaveGame::ResetKeys();
  // Raised only around the load inside InitializeStats, and lowered at once so that later loads
  // are not affected.
  SaveGame::forceLoadDefaults = true;
  InitializeStats(stats);
  SaveGame::forceLoadDefaults = false;
  // Copies the fresh record into the keys; together with the two values kept from before, it goes
  // out in the single save below.
  SerializeStats(stats, true);
  SaveGame::SetInt("Quality", quality);
  SaveGame::SetInt("acceptedTerms", acceptedTerms);
  SaveGame::Save(true, true, true);
  seam::ScreenOps::SetWorldsDirty(false, true);
}
