#include "core/GameUtilities.h"

#include <filesystem>
#include <string>

#include "core/GameState.h"
#include "engine/io/Log.h"
#include "progression/ItemID.h"

int32_t GameUtilities::Wrap(int32_t number, int32_t lowerBound, int32_t upperBound) {
  if (upperBound < lowerBound) {
    // The size would be zero or negative: a division by zero or a value outside any range.
    engine::Log::Error("GameUtilities.Wrap: upper bound " + std::to_string(upperBound) + " is below lower bound " +
                       std::to_string(lowerBound));
    return lowerBound;
  }
  // In 64 bits: a range or a distance from it can span more than 32 bits hold, and folding a number near
  // the edge of the 32-bit range must not wrap around and land outside [lower, upper].
  const int64_t lower = lowerBound, size = int64_t{upperBound} - lowerBound + 1;
  int64_t n = number;
  if (n < lower) n += ((lower - n) / size + 1) * size;
  return static_cast<int32_t>(lower + (n - lower) % size);
}

double GameUtilities::Max(double a, double b) { return a > b ? a : b; }

bool GameUtilities::ValidateFileName(const std::string& filename, std::string& error) {
  if (filename.empty()) {
    error = "Must choose a file name.";
    return false;
  }
  // A NUL would cut the name short where the file system reads it.
  if (filename.find_first_of(std::string(".\\/\0", 4)) != std::string::npos) {
    error = "Invalid Characters!";
    return false;
  }
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(GameState::USER_DEFAULT_WORLD_DIR) / (filename + ".xml"), ec)) {
    error = "a file with that name already exists. Please pick another name:";
    return false;
  }
  error.clear();
  return true;
}

bool GameUtilities::WorldIsUnlocked(const WorldInfo& world) {
  GameState* game = GameState::Instance();
  if (!game || !world.IsBuiltInWorld() || world.requiredItemID == ItemID::Undefined) return true;
  PlayerStats* logic = game->mStatsLogic.Get();
  // Without the player's progress nothing can be shown to be unlocked.
  return logic && game->mStats && logic->IsItemUnlocked(*game->mStats, world.requiredItemID);
}
