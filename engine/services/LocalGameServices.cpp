/*
 * Keeps one local player's statistics, achievements and leaderboards in memory and stores them as
 * one JSON document. The constructor settles the file path and the player's identity and then
 * loads the document, and the destructor makes a last save. Changes to statistics, achievements
 * and scores need a signed-in player and are worked out during the call, while their results go
 * back through callbacks handed to Answer. Poll has to be called regularly: it runs the queued
 * callbacks first and then saves if the account is dirty, so changes made by a callback are part
 * of that save. A file that turns out damaged is renamed rather than overwritten, and if it cannot
 * be read or renamed, saving stays off for the session.
 */
#include "engine/services/LocalGameServices.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Json.h"
#include "engine/io/Log.h"

namespace engine {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr int kFileVersion = 1;
constexpr int64_t kMsPerDay = 86400000;
// After a failed write, about five seconds of frames pass before the next try, so a full disk does not
// fill the log at sixty lines a second.
constexpr int kRetryPolls = 300;
// Counted in bytes, not characters, so a name in a multi-byte script gets fewer letters.
constexpr size_t kMaxNameBytes = 64;

const char* kNotSignedIn = "Not signed in to the local game-services account";

// Tries the password database for the effective user first, then the environment, then a fixed
// word, so the result is never empty. The player id is built from it.
std::string LoginName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no limit, hence the fallback size. The passwd fields
  // point into this buffer, so the name has to be copied into the returned string before the
  // buffer goes away.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry and reports that only by leaving found
  // null, so both have to be checked.
  if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return found->pw_name;
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "player";
}

// A display name from a setting: no control characters, no blanks around it, and short enough for a
// leaderboard row (cut on a UTF-8 character boundary).
std::string CleanName(std::string_view raw) {
  std::string name;
  for (char c : raw) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would fail
    // the 0x20 test; the cast keeps them.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) name += c;
  }
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  if (name.size() > kMaxNameBytes) {
    // name[cut] is the first byte to be dropped. If it is a continuation byte, the cut moves back
    // to the character's lead byte: a three-byte character at bytes 63 to 65 gives cut 64, then
    // 63, and the whole character goes.
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

// Whole seconds only, in a form fit for file names: 0 gives 19700101-000000. Two calls within one
// second give the same stamp, which KeepAside has to allow for.
std::string UtcStamp(int64_t ms) {
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// True when entry a ranks above entry b: the higher value, then the earlier time, then the smaller
// id. The id settles full ties, so the order of a board does not depend on the order in which its
// entries were inserted.
bool Better(int64_t aValue, int64_t aTime, const std::string& aId, int64_t bValue, int64_t bTime,
            const std::string& bId) {
  if (aValue != bValue) return aValue > bValue;
  if (aTime != bTime) return aTime < bTime;
  return aId < bId;
}

}  // namespace

// --- The day ----------------------------------------------------------------------------------------------

int64_t LocalGameServices::DayCode(int64_t utcMs) {
  // Whole days, rounded down also before 1970.
  int64_t d = utcMs / kMsPerDay;
  // Division truncates toward zero, so a negative time with a remainder is one day too high: -1 ms
  // gives 0 and is corrected to -1, while exactly -86400000 ms is already -1 and stays.
  if (utcMs % kMsPerDay < 0) --d;
  return d;
}

// The remainder of a negative number is negative in C++, so the count is added and the remainder
// taken again: for day 0, -3 becomes 4.
int LocalGameServices::DailyIndexForDay(int64_t dayCode) {
  // The non-negative remainder: 1970-01-01 (day 0) is board 4, and board 0 falls on Sundays.
  return static_cast<int>(((dayCode - 3) % kDailyBoardCount + kDailyBoardCount) % kDailyBoardCount);
}

// The clock passed to the constructor wins over the system clock, so day changes and time stamps
// can be driven from outside.
int64_t LocalGameServices::NowMs() const {
  if (mClock) return mClock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// --- Life cycle -------------------------------------------------------------------------------------------

LocalGameServices::LocalGameServices(std::string folder, Clock clock) : mClock(std::move(clock)) {
  if (folder.empty()) folder = Application::persistentDataPath();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  mPath = folder + "/" + kFileName;
  mLoginName = LoginName();
  // The id comes from the login name and not from the display name, so a player who changes the
  // display name keeps the same leaderboard entries.
  mPlayerId = "local:" + mLoginName;
  if (const char* env = std::getenv("SUNWARD_PLAYER_NAME")) mNameSetting = CleanName(env);
  mPlayerName = mNameSetting.empty() ? CleanName(mLoginName) : mNameSetting;
  if (mPlayerName.empty()) mPlayerName = "Player";
  // Has to come last: loading needs mPath, and setting a damaged file aside needs the clock as
  // well.
  Load();
}

LocalGameServices::~LocalGameServices() { Save(); }

// Runs the answers that are due, then writes the account if it changed. After a failed write the
// next 300 polls with unsaved changes only count down, and the one after them tries again.
void LocalGameServices::Poll() {
  std::vector<std::function<void()>> due;
  // Swapped out before running, so a callback that causes another answer to be queued does not
  // alter the list being walked; that answer waits for the next Poll.
  due.swap(mQueue);
  for (auto& answer : due) answer();
  if (!mDirty) return;
  if (mRetryPolls > 0) {
    --mRetryPolls;
    return;
  }
  if (!Save()) mRetryPolls = kRetryPolls;
}

// --- The file ---------------------------------------------------------------------------------------------

namespace {

// All four members must be present and readable and the id must not be empty; otherwise the caller
// drops the entry and lists it as damage. The outputs may be partly filled on failure.
bool ReadEntry(const json& j, std::string& id, std::string& name, int64_t& value, int64_t& time) {
  return j.is_object() && JsonRead(j, "playerId", id) && !id.empty() && JsonRead(j, "name", name) &&
         JsonRead(j, "score", value) && JsonRead(j, "timeMs", time);
}

template <class E>
ordered_json EntryJson(const E& e) {
  return ordered_json{{"playerId", e.playerId}, {"name", e.playerName}, {"score", e.value}, {"timeMs", e.timeMs}};
}

}  // namespace

// Reads as much of the account as it can. A part with the wrong shape is skipped and its path
// noted in damage while the rest is still taken in, so one bad entry does not cost the player
// everything.
void LocalGameServices::Load() {
  if (DirectoryExists(mPath)) {
    // Nothing could ever be saved in its place; once it is out of the way a fresh account can be.
    KeepAside("a folder, not a file");
    return;
  }
  // No file is the normal first start. Nothing is marked dirty, so no file is written until
  // something changes.
  if (!FileExists(mPath)) return;
  const std::optional<std::string> text = ReadFile(mPath);
  if (!text) {
    // Overwriting a file we could not even read would lose it: leave it, and keep this session in memory.
    Log::Error("Couldn't read the game-services account \"" + mPath +
               "\"; it is left as it is and this session's progress is not saved");
    mWritable = false;
    return;
  }
  std::string why;
  const std::optional<json> doc = ParseJson(*text, &why);
  if (!doc || !doc->is_object()) {
    KeepAside(doc ? "not an account object" : why);
    return;
  }

  std::vector<std::string> damage;
  int version = kFileVersion;
  if (doc->contains("version") && !JsonRead(*doc, "version", version)) damage.push_back("version");

  if (auto it = doc->find("stats"); it != doc->end()) {
    if (!it->is_object()) {
      damage.push_back("stats");
    } else {
      if (auto ints = it->find("int"); ints != it->end()) {
        if (!ints->is_object()) damage.push_back("stats.int");
        else
          for (auto s = ints->begin(); s != ints->end(); ++s) {
            int32_t v = 0;
            if (JsonRead(*ints, s.key(), v)) mIntStats.Set(s.key(), v);
            else damage.push_back("stats.int." + s.key());
          }
      }
      if (auto floats = it->find("float"); floats != it->end()) {
        if (!floats->is_object()) damage.push_back("stats.float");
        else
          for (auto s = floats->begin(); s != floats->end(); ++s) {
            float v = 0;
            // Infinite and NaN values are refused here as in SetStat, since JSON has no form for
            // them and they could not be saved again.
            if (JsonRead(*floats, s.key(), v) && std::isfinite(v)) mFloatStats.Set(s.key(), v);
            else damage.push_back("stats.float." + s.key());
          }
      }
    }
  }

  if (auto it = doc->find("achievements"); it != doc->end()) {
    if (!it->is_object()) {
      damage.push_back("achievements");
    } else {
      for (auto a = it->begin(); a != it->end(); ++a) {
        const json& j = *a;
        AchievementRecord r;
        // The file holds progress only, so the id is the one part of the definition known here;
        // DefineAchievement fills in the rest and keeps the progress.
        r.definition.id = a.key();
        bool ok = j.is_object() && !a.key().empty();
        if (ok) {
          // A missing member keeps the record's default, but one that is present and unreadable or
          // out of range rejects the whole record.
          if (j.contains("percent")) ok &= JsonRead(j, "percent", r.percent) && r.percent >= 0 && r.percent <= 100;
          if (j.contains("steps")) ok &= JsonRead(j, "steps", r.steps) && r.steps >= 0;
          if (j.contains("unlocked")) ok &= JsonRead(j, "unlocked", r.unlocked);
          if (j.contains("revealed")) ok &= JsonRead(j, "revealed", r.revealed);
          if (j.contains("unlockedTimeMs")) ok &= JsonRead(j, "unlockedTimeMs", r.unlockedTimeMs);
        }
        if (ok) mAchievements.push_back(r);
        else damage.push_back("achievements." + a.key());
      }
    }
  }

  if (auto it = doc->find("leaderboards"); it != doc->end()) {
    if (!it->is_object()) {
      damage.push_back("leaderboards");
    } else {
      for (auto b = it->begin(); b != it->end(); ++b) {
        const std::string where = "leaderboards." + b.key();
        if (!b->is_object() || b.key().empty()) {
          damage.push_back(where);
          continue;
        }
        BoardSet set;
        auto readBoard = [&damage](const json& list, Board& board, const std::string& at) {
          if (!list.is_array()) {
            damage.push_back(at);
            return;
          }
          for (const json& e : list) {
            Entry entry;
            // Going through Place rather than appending restores the sort order and the rule of
            // one entry per player, even if the file was edited by hand.
            if (ReadEntry(e, entry.playerId, entry.playerName, entry.value, entry.timeMs)) Place(board, entry);
            else damage.push_back(at + " entry");
          }
        };
        if (auto all = b->find("allTime"); all != b->end()) readBoard(*all, set.allTime, where + ".allTime");
        if (auto daily = b->find("daily"); daily != b->end()) {
          if (!daily->is_object()) {
            damage.push_back(where + ".daily");
          } else {
            for (auto d = daily->begin(); d != daily->end(); ++d) {
              int64_t day = 0;
              const std::string& key = d.key();
              const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), day);
              // The whole key must be a number: for "20000x" the parse stops at the x, end falls
              // short of the key's end, and the day is reported as damage.
              if (ec != std::errc() || end != key.data() + key.size()) {
                damage.push_back(where + ".daily." + key);
                continue;
              }
              readBoard(*d, set.daily[day], where + ".daily." + key);
            }
          }
        }
        mBoards[b.key()] = std::move(set);
      }
    }
  }

  if (!damage.empty()) {
    std::string list;
    // Names at most five places to keep the log line short; seven damaged entries give five names
    // and "and 2 more".
    for (size_t i = 0; i < damage.size() && i < 5; ++i) list += (i ? ", " : "") + damage[i];
    if (damage.size() > 5) list += " and " + std::to_string(damage.size() - 5) + " more";
    // The file is moved away before the dirty flag is set, so the next save cannot replace the
    // only copy of the damaged data. If the move fails, KeepAside clears mWritable and Save
    // refuses to write.
    KeepAside("damaged entries: " + list);
    // What could be read is the account now; write it so the next start finds it.
    mDirty = true;
  }
}

// Renames the unusable file beside its old place, so a new one can be written without losing it.
// The log wording depends on whether Load had already taken anything in.
void LocalGameServices::KeepAside(const std::string& why) {
  const bool partial = !mIntStats.empty() || !mFloatStats.empty() || !mAchievements.empty() || !mBoards.empty();
  std::string aside = mPath + ".corrupt-" + UtcStamp(NowMs());
  // A file already set aside in the same second would have the same name, so -2, -3 and so on are
  // tried after the stamp.
  for (int n = 2; FileExists(aside) && n < 1000; ++n) aside = mPath + ".corrupt-" + UtcStamp(NowMs()) + "-" + std::to_string(n);
  if (std::rename(mPath.c_str(), aside.c_str()) != 0) {
    Log::Error("The game-services account \"" + mPath + "\" is damaged (" + why +
               ") and could not be moved aside; it is left as it is and this session's progress is not saved");
    mWritable = false;
    return;
  }
  Log::Warning("The game-services account \"" + mPath + "\" is damaged (" + why + "); kept it as \"" + aside +
               (partial ? "\" and kept what could be read" : "\" and started a fresh account"));
}

// Writes the whole account and returns true when nothing is left to save. The dirty flag is
// cleared only after the write succeeds, so a failed save is tried again by a later Poll or by the
// destructor.
bool LocalGameServices::Save() {
  // Tested before mWritable, so an unchanged account counts as saved even in a session that may
  // not write.
  if (!mDirty) return true;
  if (!mWritable) return false;
  ordered_json doc;
  doc["version"] = kFileVersion;
  // Made objects explicitly, because a default-constructed value is null in nlohmann's library. An
  // account without statistics would then be saved as null, which Load reports as damage; the
  // empty arrays and objects below need the same care.
  ordered_json ints = ordered_json::object(), floats = ordered_json::object();
  for (const auto& [k, v] : mIntStats) ints[k] = v;
  for (const auto& [k, v] : mFloatStats) floats[k] = v;
  doc["stats"] = {{"int", ints}, {"float", floats}};

  ordered_json achievements = ordered_json::object();
  for (const AchievementRecord& r : mAchievements) {
    if (r.percent == 0 && r.steps == 0 && !r.unlocked && !r.revealed) continue;  // only a definition
    achievements[r.definition.id] = {{"percent", r.percent},   {"steps", r.steps},
                                     {"unlocked", r.unlocked}, {"revealed", r.revealed},
                                     {"unlockedTimeMs", r.unlockedTimeMs}};
  }
  doc["achievements"] = achievements;

  ordered_json boards = ordered_json::object();
  for (auto& [id, set] : mBoards) {
    // Expired days are dropped here too, so a board that gets no new scores does not keep old days
    // in the file.
    PruneDaily(set);
    ordered_json all = ordered_json::array();
    for (const Entry& e : set.allTime) all.push_back(EntryJson(e));
    ordered_json daily = ordered_json::object();
    for (const auto& [day, board] : set.daily) {
      ordered_json list = ordered_json::array();
      for (const Entry& e : board) list.push_back(EntryJson(e));
      daily[std::to_string(day)] = list;
    }
    boards[id] = {{"allTime", all}, {"daily", daily}};
  }
  doc["leaderboards"] = boards;

  const size_t slash = mPath.rfind('/');
  if (slash != std::string::npos && slash > 0) CreateDirectories(mPath.substr(0, slash));
  if (!WriteFileAtomic(mPath, DumpJson(doc, 2) + "\n")) return false;
  mDirty = false;
  return true;
}

// --- Sign-in ----------------------------------------------------------------------------------------------

void LocalGameServices::SignIn(std::function<void(const ServiceResult&)> done) {
  // The sign-in takes effect when this answer runs, not when SignIn is called, so requests made in
  // between are still refused. Saved entries may carry an earlier display name, hence the renaming
  // at this point.
  Answer([this, done = std::move(done)] {
    mSignedIn = true;
    RenameOwnEntries();
    if (done) done(ServiceResult{true, ""});
  });
}

void LocalGameServices::SignOut() { mSignedIn = false; }

// The display name is the first of these that is not empty after cleaning: this setting, the
// environment variable, the login name, and finally "Player". A setting of blanks or control
// characters therefore counts as none.
void LocalGameServices::SetPlayerNameSetting(std::string name) {
  mNameSetting = CleanName(name);
  if (mNameSetting.empty())
    if (const char* env = std::getenv("SUNWARD_PLAYER_NAME")) mNameSetting = CleanName(env);
  mPlayerName = mNameSetting.empty() ? CleanName(mLoginName) : mNameSetting;
  if (mPlayerName.empty()) mPlayerName = "Player";
  RenameOwnEntries();
}

// Rewrites the name stored with the player's own entries, on the all-time and daily boards alike.
// Changed is called only for a name that differs, so signing in under the same name causes no
// save.
void LocalGameServices::RenameOwnEntries() {
  auto rename = [this](Board& board) {
    for (Entry& e : board)
      if (e.playerId == mPlayerId && e.playerName != mPlayerName) {
        e.playerName = mPlayerName;
        Changed();
      }
  };
  for (auto& [id, set] : mBoards) {
    rename(set.allTime);
    for (auto& [day, board] : set.daily) rename(board);
  }
}

// --- Statistics -------------------------------------------------------------------------------------------

bool LocalGameServices::SetStat(std::string_view id, int32_t value) {
  if (!mSignedIn || id.empty()) return false;
  const int32_t* old = mIntStats.Find(id);
  // Setting the value it already has succeeds without marking the account changed, so a game may
  // report a statistic every frame without a file write each time.
  if (old && *old == value) return true;
  mIntStats.Set(std::string(id), value);
  Changed();
  return true;
}

bool LocalGameServices::SetStat(std::string_view id, float value) {
  if (!mSignedIn || id.empty()) return false;
  if (!std::isfinite(value)) {
    Log::Warning("Statistic \"" + std::string(id) + "\" refused: not a finite number");
    return false;
  }
  const float* old = mFloatStats.Find(id);
  if (old && *old == value) return true;
  mFloatStats.Set(std::string(id), value);
  Changed();
  return true;
}

// An empty result means the statistic was never set, which differs from a stored 0. Reading does
// not need a sign-in.
std::optional<int32_t> LocalGameServices::GetIntStat(std::string_view id) const {
  if (const int32_t* v = mIntStats.Find(id)) return *v;
  return std::nullopt;
}

std::optional<float> LocalGameServices::GetFloatStat(std::string_view id) const {
  if (const float* v = mFloatStats.Find(id)) return *v;
  return std::nullopt;
}

// --- Achievements -----------------------------------------------------------------------------------------

LocalGameServices::AchievementRecord& LocalGameServices::Achievement(std::string_view id) {
  // Looks the record up and adds a blank one on first use, so progress can be reported before the
  // achievement is defined. Save leaves out records that hold no progress.
  for (AchievementRecord& r : mAchievements)
    if (r.definition.id == id) return r;
  AchievementRecord r;
  r.definition.id = std::string(id);
  mAchievements.push_back(r);
  return mAchievements.back();
}

AchievementState LocalGameServices::StateOf(const AchievementRecord& r) const {
  AchievementState s;
  s.id = r.definition.id;
  s.percent = r.percent;
  s.currentSteps = r.steps;
  s.totalSteps = r.definition.totalSteps;
  s.unlocked = r.unlocked;
  // A hidden achievement shows itself once it is revealed or unlocked, whatever its definition
  // says.
  s.hidden = r.definition.hidden && !r.revealed && !r.unlocked;
  s.unlockedTimeMs = r.unlockedTimeMs;
  return s;
}

// Replaces the definition but keeps the progress, so it works before or after progress exists.
// Negative step totals become 0, which means progress by percentage alone, and steps beyond a
// smaller new total are cut to it.
void LocalGameServices::DefineAchievement(AchievementDefinition definition) {
  if (definition.id.empty()) return;
  AchievementRecord& r = Achievement(definition.id);
  r.definition = definition;
  if (r.definition.totalSteps < 0) r.definition.totalSteps = 0;
  if (r.definition.totalSteps > 0) r.steps = std::min(r.steps, r.definition.totalSteps);
}

// The shared path of all achievement changes: checks the sign-in and id, lets change edit the
// record, then stamps a new unlock and marks the account dirty if anything differs. A change that
// refuses must return false with an error and leave the record untouched, because nothing is
// rolled back here.
void LocalGameServices::ChangeAchievement(std::string_view id, std::function<void(const AchievementResult&)> done,
                                          const std::function<bool(AchievementRecord&, std::string&)>& change) {
  AchievementResult result;
  if (!mSignedIn) {
    result.error = kNotSignedIn;
  } else if (id.empty()) {
    result.error = "No achievement id";
  } else {
    AchievementRecord& r = Achievement(id);
    const AchievementRecord before = r;
    if (change(r, result.error)) {
      // Only the step from locked to unlocked sets the time, so unlocking again keeps the first
      // time and does not report newlyUnlocked.
      if (r.unlocked && !before.unlocked) {
        r.revealed = true;
        r.unlockedTimeMs = NowMs();
        result.newlyUnlocked = true;
      }
      if (r.percent != before.percent || r.steps != before.steps || r.unlocked != before.unlocked ||
          r.revealed != before.revealed)
        Changed();
      result.ok = true;
    }
    result.achievement = StateOf(r);
  }
  // The result is captured by value, so the callback sees the state as it was at this call even if
  // more changes follow before it runs.
  if (done) Answer([done = std::move(done), result] { done(result); });
}

void LocalGameServices::ReportAchievementProgress(std::string_view id, double percent,
                                                  std::function<void(const AchievementResult&)> done) {
  ChangeAchievement(id, std::move(done), [percent](AchievementRecord& r, std::string& error) {
    if (std::isnan(percent)) {
      error = "Achievement progress is not a number";
      return false;
    }
    // Clamping does not remove NaN, which is why it is refused first; infinities become 0 or 100.
    const double p = std::clamp(percent, 0.0, 100.0);
    const int total = r.definition.totalSteps;
    if (total > 0) {
      // The share of the steps reached, counting a share a hair under a whole step (66.66667 % of 3) as
      // that step.
      const int steps = std::min(total, static_cast<int>(std::floor(p / 100.0 * total + 1e-6)));
      // Progress never goes back. With 3 steps, a report of 50 % reaches floor(1.5) = 1 step, and
      // the stored percentage becomes 33.3, the share of whole steps rather than the number
      // reported.
      r.steps = std::max(r.steps, steps);
      r.percent = std::max(r.percent, r.steps * 100.0 / total);
      if (r.steps >= total) r.unlocked = true;
    } else {
      r.percent = std::max(r.percent, p);
      if (r.percent >= 100.0) r.unlocked = true;
    }
    return true;
  });
}

void LocalGameServices::UnlockAchievement(std::string_view id, std::function<void(const AchievementResult&)> done) {
  ChangeAchievement(id, std::move(done), [](AchievementRecord& r, std::string&) {
    r.percent = 100.0;
    r.steps = r.definition.totalSteps;
    r.unlocked = true;
    return true;
  });
}

void LocalGameServices::IncrementAchievement(std::string_view id, int steps,
                                             std::function<void(const AchievementResult&)> done) {
  ChangeAchievement(id, std::move(done), [steps](AchievementRecord& r, std::string& error) {
    const int total = r.definition.totalSteps;
    if (total <= 0) {
      error = "Achievement \"" + r.definition.id + "\" has no steps";
      return false;
    }
    if (steps < 0) {
      error = "Achievement steps cannot go back";
      return false;
    }
    // Added in 64 bits, so a very large increment cannot overflow before it is capped at the
    // total.
    r.steps = static_cast<int>(std::min<int64_t>(total, static_cast<int64_t>(r.steps) + steps));
    r.percent = std::max(r.percent, r.steps * 100.0 / total);
    if (r.steps >= total) r.unlocked = true;
    return true;
  });
}

void LocalGameServices::RevealAchievement(std::string_view id, std::function<void(const AchievementResult&)> done) {
  ChangeAchievement(id, std::move(done), [](AchievementRecord& r, std::string&) {
    r.revealed = true;
    return true;
  });
}

void LocalGameServices::LoadAchievements(std::function<void(const AchievementList&)> done) {
  AchievementList list;
  if (!mSignedIn) {
    list.error = kNotSignedIn;
  } else {
    list.ok = true;
    for (const AchievementRecord& r : mAchievements) list.achievements.push_back(StateOf(r));
  }
  if (done) Answer([done = std::move(done), list = std::move(list)] { done(list); });
}

// --- Leaderboards -----------------------------------------------------------------------------------------

bool LocalGameServices::Place(Board& board, const Entry& entry) {
  // Keeps two rules: one entry per player, and the board sorted by Better from best to worst.
  // Returns false and changes nothing if the player already has an equal or higher score, so a
  // repeated best keeps its earlier time.
  auto mine = std::find_if(board.begin(), board.end(), [&](const Entry& e) { return e.playerId == entry.playerId; });
  if (mine != board.end()) {
    if (entry.value <= mine->value) return false;  // only a higher score replaces the player's best
    board.erase(mine);
  }
  // The new entry goes before the first one it beats, or at the end if it beats none.
  auto at = std::find_if(board.begin(), board.end(), [&](const Entry& e) {
    return Better(entry.value, entry.timeMs, entry.playerId, e.value, e.timeMs, e.playerId);
  });
  board.insert(at, entry);
  return true;
}

// Equal scores share a rank and the next lower score skips ahead: 50, 40, 40, 30 gives 1, 2, 2, 4.
// Only neighbours are compared, so the board must be sorted.
std::vector<int> LocalGameServices::Ranks(const Board& board) {
  std::vector<int> ranks(board.size());
  for (size_t i = 0; i < board.size(); ++i)
    ranks[i] = (i > 0 && board[i].value == board[i - 1].value) ? ranks[i - 1] : static_cast<int>(i) + 1;
  return ranks;
}

void LocalGameServices::PruneDaily(BoardSet& set) const {
  // Today counts as one of the kept days: with seven boards and today at 100, days 94 to 100 stay
  // and 93 goes.
  const int64_t oldest = Today() - (kDailyBoardCount - 1);
  for (auto it = set.daily.begin(); it != set.daily.end();) {
    if (it->first < oldest) it = set.daily.erase(it);
    else ++it;
  }
}

void LocalGameServices::SubmitScore(std::string_view boardId, int64_t score,
                                    std::function<void(const SubmitScoreResult&)> done) {
  SubmitScoreResult result;
  if (!mSignedIn) {
    result.error = kNotSignedIn;
  } else if (boardId.empty()) {
    result.error = "No leaderboard id";
  } else {
    // Read once, so the entry's time and the day it is filed under agree even when the call falls
    // across midnight.
    const int64_t now = NowMs();
    const int64_t day = DayCode(now);
    BoardSet& set = mBoards[std::string(boardId)];
    PruneDaily(set);
    const Entry entry{mPlayerId, mPlayerName, score, now};
    result.newAllTimeBest = Place(set.allTime, entry);
    Board& today = set.daily[day];
    result.newDailyBest = Place(today, entry);
    if (result.newAllTimeBest || result.newDailyBest) Changed();
    // Ranks are taken after placing, so they belong to the player's best score, which may not be
    // the one just submitted. 0 would mean the player is not on the board.
    auto rankOf = [this](const Board& board) {
      const std::vector<int> ranks = Ranks(board);
      for (size_t i = 0; i < board.size(); ++i)
        if (board[i].playerId == mPlayerId) return ranks[i];
      return 0;
    };
    result.allTimeRank = rankOf(set.allTime);
    result.dailyRank = rankOf(today);
    result.dayCode = day;
    result.ok = true;
  }
  if (done) Answer([done = std::move(done), result] { done(result); });
}

void LocalGameServices::LoadScores(ScoreQuery query, std::function<void(const LeaderboardScores&)> done) {
  LeaderboardScores page;
  page.boardId = query.boardId;
  page.span = query.span;
  // Stands in for a board or day without scores, so such a query succeeds with no rows. The
  // lookups use find and so do not create boards just because someone asked.
  static const Board kEmpty;
  const Board* board = &kEmpty;
  auto set = mBoards.find(query.boardId);
  if (!mSignedIn) {
    page.error = kNotSignedIn;
  } else if (query.boardId.empty()) {
    page.error = "No leaderboard id";
  } else if (query.span == LeaderboardSpan::Daily &&
             (query.dailyIndex < -1 || query.dailyIndex >= kDailyBoardCount)) {
    page.error = "There is no daily board " + std::to_string(query.dailyIndex) + " (there are " +
                 std::to_string(kDailyBoardCount) + ", 0 to " + std::to_string(kDailyBoardCount - 1) + ")";
  } else {
    page.ok = true;
    if (query.span == LeaderboardSpan::AllTime) {
      if (set != mBoards.end()) board = &set->second.allTime;
    } else {
      // The seven boards are the last seven days; each index names exactly one of them.
      const int64_t today = Today();
      const int todayIndex = DailyIndexForDay(today);
      const int index = query.dailyIndex < 0 ? todayIndex : query.dailyIndex;
      // The number of days since that index was last in use, 0 to 6: if today is index 2, index 5
      // gives -3, then 4 days back.
      const int daysBack = ((todayIndex - index) % kDailyBoardCount + kDailyBoardCount) % kDailyBoardCount;
      page.dailyIndex = index;
      page.dayCode = today - daysBack;
      if (set != mBoards.end()) {
        auto day = set->second.daily.find(page.dayCode);
        if (day != set->second.daily.end()) board = &day->second;
      }
    }
  }

  if (page.ok) {
    const std::vector<int> ranks = Ranks(*board);
    const int size = static_cast<int>(board->size());
    int mine = -1;
    for (int i = 0; i < size; ++i)
      if ((*board)[i].playerId == mPlayerId) mine = i;
    auto scoreAt = [&](int i) {
      const Entry& e = (*board)[i];
      return LeaderboardScore{ranks[i], e.playerId, e.playerName, e.value, e.timeMs};
    };
    page.totalCount = size;
    if (mine >= 0) page.player = scoreAt(mine);
    const int count = std::max(0, query.count);
    int first = 0, n = 0;
    switch (query.window) {
      case ScoreQuery::Window::Top:
        // firstRank counts rows from 1 and not shared ranks; values below 1 start at the top.
        first = std::max(1, query.firstRank) - 1;
        n = count;
        break;
      case ScoreQuery::Window::AroundPlayer:
        // Centres the player but shifts the window up near the end to keep it full: with 10 rows,
        // the player at row 8 and a count of 5, min(6, 5) starts it at 5. A board shorter than the
        // count starts at 0, as does a query by a player without a score.
        first = mine < 0 ? 0 : std::max(0, std::min(mine - count / 2, size - count));
        n = count;
        break;
      case ScoreQuery::Window::PlayerOnly:
        first = std::max(mine, 0);
        n = mine < 0 ? 0 : 1;
        break;
    }
    // Comparing i - first with n, rather than i with first + n, cannot overflow when a caller asks
    // for a huge count.
    for (int i = first; i < size && i - first < n; ++i) page.scores.push_back(scoreAt(i));
  }
  if (done) Answer([done = std::move(done), page = std::move(page)] { done(page); });
}

}  // namespace engine
