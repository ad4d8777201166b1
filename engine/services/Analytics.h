// The analytics sink: custom events with typed parameters, kept in a file of JSON lines in the data
// folder ("Analytics.jsonl"). Nothing leaves the machine. Events are buffered and appended on Flush (and
// when the buffer grows, and when the sink goes away).
//
//   engine::AnalyticsSink analytics;                     // the persistent data folder
//   analytics.LogEvent("RoundEnd", {{"RoundTriCount", 12}, {"Score", int64_t{48000}}, {"RoundTIME", 61.5f}});
//   analytics.Flush();
//
// One line per event: {"time":"2025-06-01T18:04:11.250Z","event":"RoundEnd","params":{"RoundTriCount":12,...}}
// with parameters in the order given. A float parameter is written with the shortest digits that read
// back as the same float (61.5f, 0.1f as 0.1).
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class AnalyticsValue {
public:
  using Variant = std::variant<std::string, int64_t, double, bool>;
  AnalyticsValue(std::string s) : mValue(std::move(s)) {}
  AnalyticsValue(const char* s) : mValue(std::string(s ? s : "")) {}
  AnalyticsValue(bool b) : mValue(b) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  AnalyticsValue(T i) : mValue(Clamp(i)) {}
  AnalyticsValue(float f);
  AnalyticsValue(double d) : mValue(d) {}
  const Variant& value() const { return mValue; }

private:
  template <class T>
  static int64_t Clamp(T i) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t))
      if (i > static_cast<T>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(i);
  }
  Variant mValue;
};

using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

enum class AnalyticsResult { Ok, AnalyticsDisabled, InvalidData };
// "Ok", "AnalyticsDisabled", "InvalidData", for log lines.
const char* AnalyticsResultName(AnalyticsResult result);

class AnalyticsSink {
public:
  static constexpr const char* kFileName = "Analytics.jsonl";
  static constexpr size_t kAutoFlushEvents = 64;
  // Kept while the file cannot be written; beyond this the oldest events are dropped.
  static constexpr size_t kMaxPendingEvents = 4096;

  // The file goes in folder (the persistent data folder when empty). Enabled from the start, so events
  // sent early in the start-up (a fresh inventory's first event) are kept; Enable(false) turns it off.
  explicit AnalyticsSink(std::string folder = "");
  ~AnalyticsSink();
  AnalyticsSink(const AnalyticsSink&) = delete;
  AnalyticsSink& operator=(const AnalyticsSink&) = delete;

  void Enable(bool on) { mEnabled = on; }
  bool enabled() const { return mEnabled; }

  // Dropped while disabled; an event needs a name.
  AnalyticsResult LogEvent(std::string_view name, const AnalyticsParams& params = {});
  // Appends the buffered events to the file; false (with a log line) if it could not, and they stay
  // buffered for the next try.
  bool Flush();
  size_t pendingCount() const { return mPending.size(); }
  const std::string& filePath() const { return mPath; }

private:
  std::string mPath;
  bool mEnabled = true;
  std::vector<std::string> mPending;  // finished lines, each ending in a line break
};

}  // namespace engine
