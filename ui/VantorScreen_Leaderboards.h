// The leaderboard screen of one world. So far only the part the end-of-run screen shows exists: the
// countdown to the next server day, when the daily boards and the day's field start over.
//
//   std::string text;
//   if (VantorScreen_Leaderboards::GetCountdownText(text)) label->SetText("World Reset: " + text);
#pragma once

#include <cstdint>
#include <string>

#include "ui/VantorScreen_Base.h"

class VantorScreen_Leaderboards : public VantorScreen_Base {
  ENGINE_COMPONENT(VantorScreen_Leaderboards)
  VantorScreen_Leaderboards() = default;
  VantorScreen_Leaderboards(const VantorScreen_Leaderboards&) = default;

  // The time to the next server day as "HH:MM:SS"; false (text empty) without a game or before the
  // server day is known.
  static bool GetCountdownText(std::string& text);
  // The same for a given number of milliseconds: negative counts as 0, hours wrap at 24.
  static std::string FormatCountdown(int64_t milliseconds);
};
