// A score shown as a floating marker along the run: the player's own bests and the friends' scores of the
// day. The spawn manager places one marker per entry worth showing; onPass runs when the craft flies past.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct FloatingScoreData {
  // Shown before the score ("Alice: ").
  std::string displayText;
  int64_t score = 0;
  // None for a marker that says nothing when passed.
  std::function<void()> onPass;
  bool isLocalUser = false;
  bool daily = false;
};
