// Small helpers shared by the game code.
#pragma once

#include <cstdint>
#include <string>

class WorldInfo;

class GameUtilities {
public:
  // Folds number into the inclusive range [lower, upper] (Wrap(25, 0, 20) is 4, Wrap(-1, 0, 20) is 20).
  // The seed formulas of the day's field depend on it, so it keeps 32-bit wrap-around arithmetic. An upper
  // bound below the lower one is a caller error: logged, lower answered.
  static int32_t Wrap(int32_t number, int32_t lowerBound, int32_t upperBound);
  // a when a > b, otherwise b.
  static double Max(double a, double b);

  // The name of a new user world: not empty, no full stop or folder separator (so it names a plain file in
  // the user-world folder), and no world of that name there yet. False with the reason to show in error.
  static bool ValidateFileName(const std::string& filename, std::string& error);
  // Built-in worlds may need an unlocked item; every other world, and every world before a game controller
  // exists, is open.
  static bool WorldIsUnlocked(const WorldInfo& world);
  // A new user world has no preview to write.
  static void SaveDefaultTexture(const std::string& filePath) { (void)filePath; }
};
