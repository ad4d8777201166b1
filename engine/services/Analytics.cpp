#include "engine/services/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Json.h"
#include "engine/io/Log.h"

namespace engine {

namespace {

std::string UtcNowIso() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms % 1000));
  return buf;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

AnalyticsValue::AnalyticsValue(float f) {
  // Through the float's own shortest digits, so the file says 0.1 rather than 0.10000000149011612.
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  mValue = ec == std::errc() ? std::strtod(std::string(buf, end).c_str(), nullptr) : static_cast<double>(f);
}

const char* AnalyticsResultName(AnalyticsResult result) {
  switch (result) {
    case AnalyticsResult::Ok: return "Ok";
    case AnalyticsResult::AnalyticsDisabled: return "AnalyticsDisabled";
    case AnalyticsResult::InvalidData: return "InvalidData";
  }
  return "InvalidData";
}

AnalyticsSink::AnalyticsSink(std::string folder) {
  if (folder.empty()) folder = Application::persistentDataPath();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  mPath = folder + "/" + kFileName;
}

AnalyticsSink::~AnalyticsSink() { Flush(); }

AnalyticsResult AnalyticsSink::LogEvent(std::string_view name, const AnalyticsParams& params) {
  if (!mEnabled) return AnalyticsResult::AnalyticsDisabled;
  if (name.empty()) {
    Log::Warning("Analytics event without a name dropped");
    return AnalyticsResult::InvalidData;
  }
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  for (const auto& entry : params) {
    // Non-finite floats have no JSON form; nlohmann writes them as null, which still parses.
    // (A named pair rather than a structured binding: clang 14 refuses to capture one in a lambda.)
    const auto& key = entry.first;
    std::visit([&p, &key](const auto& v) { p[key] = v; }, entry.second.value());
  }
  nlohmann::ordered_json line;
  line["time"] = UtcNowIso();
  line["event"] = std::string(name);
  line["params"] = std::move(p);
  if (mPending.size() >= kMaxPendingEvents) {
    Log::Warning("Analytics buffer full; dropping the oldest event");
    mPending.erase(mPending.begin());
  }
  mPending.push_back(DumpJson(line) + "\n");
  if (mPending.size() >= kAutoFlushEvents) Flush();
  return AnalyticsResult::Ok;
}

bool AnalyticsSink::Flush() {
  if (mPending.empty()) return true;
  const size_t slash = mPath.rfind('/');
  if (slash != std::string::npos && slash > 0) CreateDirectories(mPath.substr(0, slash));
  // A log of lines is appended to, not replaced: rewriting a growing file at every flush would cost more
  // than the few bytes it protects. A crash can leave the last line cut short; the next flush starts on a
  // fresh line so only that one line is lost.
  const int fd = open(mPath.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("Couldn't open the analytics file \"" + mPath + "\": " + std::strerror(errno));
    return false;
  }
  std::string bytes;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    char last = '\n';
    if (pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') bytes += '\n';
  }
  for (const std::string& line : mPending) bytes += line;
  const bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  const int err = errno;
  // A write cut short is taken back, so the retry does not write those lines twice.
  if (!ok && ftruncate(fd, st.st_size) != 0) Log::Warning("A cut-short analytics line could not be taken back");
  close(fd);
  if (!ok) {
    Log::Error("Couldn't write the analytics file \"" + mPath + "\": " + std::strerror(err));
    return false;
  }
  mPending.clear();
  return true;
}

}  // namespace engine
