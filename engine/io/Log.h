// Logging for the whole program: information, warning and error lines go to stderr and to a log file in the
// data folder. Tests capture lines with a LogCapture and can silence the lines they expect.
//
//   engine::Log::Info("Loading world: " + name);
//   engine::Log::Warning("Couldn't find string with key: " + key);
//   engine::LogCapture cap;  // while alive, lines are recorded (and kept off stderr)
//   EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Couldn't"));
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  // Lines longer than kMaxLineLength are cut (as Excerpt does), whatever they quote.
  static void Write(LogLevel level, std::string_view text);

  // Outside text (a line of a damaged file, a name from a world file) as a log line should quote it: the
  // first `max` bytes, cut between characters, then "... (N more bytes)".
  static std::string Excerpt(std::string_view text, size_t max = kExcerptLength);
  static constexpr size_t kExcerptLength = 200;
  static constexpr size_t kMaxLineLength = 4000;

  // Starts the log file afresh; the file of the run before is kept beside it as path + ".1" (replacing an
  // older one), so the log holds the last two runs and never grows past them. Until then lines go to stderr
  // only. Passing "" closes it.
  static void SetFile(const std::string& path);
  static const std::string& FilePath();
  // Lines below this level are dropped from stderr (the file and captures still get them).
  static void SetStderrLevel(LogLevel level);
};

// Records every line written while it is alive. Captures nest; the innermost one also decides whether
// lines reach stderr (they don't, unless echo is on).
class LogCapture {
public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return mLines; }
  bool Contains(LogLevel level, std::string_view fragment) const;
  bool Contains(std::string_view fragment) const;
  size_t Count(LogLevel level) const;
  void Clear() { mLines.clear(); }

private:
  friend class Log;
  std::vector<LogLine> mLines;
  bool mEcho;
  LogCapture* mOuter;
};

}  // namespace engine
