// The game's analytics events, sent to the engine's analytics sink (a local file; nothing leaves the
// machine). So far only the reports of a first start ("Start_Game" with a fresh save, "Start_New_Game" with a
// fresh inventory); the run, level and store events join them with the statistics work.
#pragma once

#include "engine/services/Analytics.h"

class OstrelAnalytics {
public:
  // The sink, made in the persistent data folder on first use.
  static engine::AnalyticsSink& Sink();
  // "Start_Game" with "Segment" "A" or "B", chosen at random with equal chance.
  static void LogFirstStartGame();
  // "Start_New_Game", flushed at once: a fresh inventory is the surest sign of a first start, and the
  // report must not wait for a flush that a crash could prevent.
  static void LogStartNewGame();
};
