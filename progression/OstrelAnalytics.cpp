#include "progression/OstrelAnalytics.h"

#include <memory>
#include <random>
#include <string>

#include "engine/io/Application.h"

engine::AnalyticsSink& OstrelAnalytics::Sink() {
  static std::unique_ptr<engine::AnalyticsSink> sink;
  // Events belong to the data folder in use; when it changes, the old sink flushes where it was.
  const std::string wanted = engine::Application::persistentDataPath() + "/" + engine::AnalyticsSink::kFileName;
  if (!sink || sink->filePath() != wanted) sink = std::make_unique<engine::AnalyticsSink>();
  return *sink;
}

void OstrelAnalytics::LogFirstStartGame() {
  static std::mt19937 random{std::random_device{}()};
  const char* segment = std::bernoulli_distribution(0.5)(random) ? "A" : "B";
  Sink().LogEvent("Start_Game", {{"Segment", segment}});
}

void OstrelAnalytics::LogStartNewGame() {
  Sink().LogEvent("Start_New_Game");
  Sink().Flush();
}
