#include "engine/io/Log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {
FILE* gFile = nullptr;
std::string gFilePath;
LogLevel gStderrLevel = LogLevel::Info;
LogCapture* gCapture = nullptr;
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

std::string Log::Excerpt(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  size_t cut = max;
  // Back up to the first byte of a UTF-8 sequence, so the excerpt stays valid text.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size() - cut) + " more bytes)";
}

void Log::Write(LogLevel level, std::string_view full) {
  std::string cut;
  if (full.size() > kMaxLineLength) cut = Excerpt(full, kMaxLineLength);
  const std::string_view text = cut.empty() ? full : std::string_view(cut);
  bool toStderr = static_cast<int>(level) >= static_cast<int>(gStderrLevel);
  for (LogCapture* c = gCapture; c; c = c->mOuter) c->mLines.push_back({level, std::string(text)});
  if (gCapture && !gCapture->mEcho) toStderr = false;
  if (toStderr) {
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
  }
  if (gFile) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(gFile, "%s [%s] %.*s\n", stamp, LogLevelName(level), static_cast<int>(text.size()), text.data());
    std::fflush(gFile);
  }
}

void Log::SetFile(const std::string& path) {
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
  gFilePath.clear();
  if (path.empty()) return;
  // Keep the run before for a player's bug report; anything older goes.
  // (If it can't be moved, opening for writing empties it: the log must not grow from run to run.)
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, path + ".1", ec);
  gFile = std::fopen(path.c_str(), "w");
  if (!gFile) {
    Error("Couldn't open the log file: " + path);
    return;
  }
  gFilePath = path;
}

const std::string& Log::FilePath() { return gFilePath; }

void Log::SetStderrLevel(LogLevel level) { gStderrLevel = level; }

LogCapture::LogCapture(bool echo) : mEcho(echo), mOuter(gCapture) { gCapture = this; }

LogCapture::~LogCapture() {
  // Captures are scoped, so the innermost is always the one going away.
  gCapture = mOuter;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& l : mLines)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& l : mLines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::Count(LogLevel level) const {
  size_t n = 0;
  for (const auto& l : mLines) n += l.level == level;
  return n;
}

}  // namespace engine
