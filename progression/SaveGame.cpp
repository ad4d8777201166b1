/*
 * Holds the live key and value map and the registry of declared keys, both static. Init fills the
 * registry, from which ResetKeys and the fresh lists take their defaults. Load swaps in another
 * map by pointer and then brings its version entries up to date; the accessors work on whichever
 * map is current. Save only starts a routine, which writes locally first and goes online only if
 * the local step reported success.
 */
#include "progression/SaveGame.h"

#include <charconv>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "core/GameState.h"
#include "engine/io/Application.h"
#include "engine/io/Log.h"
#include "engine/io/Prefs.h"
#include "progression/OstrelAnalytics.h"
#include "progression/Platform.h"
#include "progression/PlayerStats.h"
#include "progression/SaveKeys.h"

using engine::Log;

// Load sets this but does not clear it, so a later load of a current save leaves it true.
bool SaveGame::saveVersionWasReset = false;
bool SaveGame::forceLoadDefaults = false;
bool SaveGame::sInitialized = false;
// Starts as an empty map and not null, because the accessors dereference it unchecked. Load
// refuses null for the same reason.
SaveDataPtr SaveGame::sSaveData = std::make_shared<SaveData>();
std::vector<SaveKeySignature> SaveGame::sAllSaveKeys;

namespace {

// KeptAsideKey(3) is "XmlSerializedGameData.unreadable-3". Numbers start at 1 and must run without
// gaps, since the scan in Load stops at the first missing one.
std::string KeptAsideKey(int n) { return std::string(SaveGame::kUnreadableSaveKeyStem) + std::to_string(n); }

// The whole text must be a number that fits. "+42" gives 42 once the sign is skipped, as
// from_chars takes no plus; "42x" and values beyond 64 bits answer false. Use out only on true,
// since "42x" has already written 42 to it.
bool ParseDecimalInt64(const std::string& text, int64_t& out) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last;
}

void WrongType(const char* accessor, const std::string& key, const SaveValue& value) {
  Log::Error(std::string("Error: Wrong type in ") + accessor + "() for key " + key +
             " Actual Type: " + SaveValueTypeName(value));
}

}  // namespace

void SaveGame::Init() {
  if (sInitialized) return;
  // Set before the work, so the keys are registered once. The game controller must already exist:
  // if it is missing, a later Init does not come back for the statistics' keys.
  sInitialized = true;
  auto add = [](const char* key, SaveKeyType type, SaveValue def, SaveUpdateType rule) {
    sAllSaveKeys.emplace_back(key, type, std::move(def), rule);
  };
  // An empty variant state: keys added with it bring no default value of their own.
  const std::monostate none;
  add(SaveKeys::DeathTipIndex, SaveKeyType::Int, none, SaveUpdateType::Greater);
  add(SaveKeys::saveFileVersion, SaveKeyType::Int, int32_t{globalSaveVersion}, SaveUpdateType::Greater);
  add(SaveKeys::gameVersion, SaveKeyType::String, std::string(GameState::VersionString), SaveUpdateType::Greater);
  add(SaveKeys::showedEditorHelp, SaveKeyType::Int, none, SaveUpdateType::Never);
  add(SaveKeys::option_MusicVolume, SaveKeyType::Int, int32_t{100}, SaveUpdateType::Never);
  add(SaveKeys::option_SFXVolume, SaveKeyType::Int, int32_t{100}, SaveUpdateType::Never);
  add(SaveKeys::disableCloudSave, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Never);
  add(SaveKeys::disableVSync, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Never);
  // The width is spelled out because the variant keeps the exact type. A 32-bit zero stored under
  // this key would make GetLong log an error and answer -1.
  add(SaveKeys::BasicHighscore, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::BasicDailyHighscore, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::ApocalypseHighscore, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::ApocalypseDailyHighscore, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::LabyrinthHighscore, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::LabyrinthDailyHighscore, SaveKeyType::Long, int64_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::HasPlayedBasic, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::HasPlayedApocalypse, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::HasPlayedLabyrinth, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::HasPlayedZen, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Greater);
  add(SaveKeys::ShipIndex, SaveKeyType::Int, int32_t{0}, SaveUpdateType::Never);
  add(SaveKeys::TVOSCurrentControlMode, SaveKeyType::Int, int32_t{1}, SaveUpdateType::Never);

  GameState* gs = GameState::Instance();
  if (PlayerStats* stats = gs ? gs->mStatsLogic.Get() : nullptr) {
    stats->RegisterSaveKeys(sAllSaveKeys);
  } else {
    // Without them a merge would drop the player's progress; say so rather than carry on quietly.
    Log::Error("SaveGame.Init: no game controller with statistics logic; the progress keys are not registered");
  }
  Log::Info("Init save count: " + std::to_string(sAllSaveKeys.size()));
}

// --- Typed access -----------------------------------------------------------------------------------------------

int32_t SaveGame::GetInt(const std::string& key, int32_t defaultVal) {
  const SaveValue* v = sSaveData->Find(key);
  // A missing key and a stored none both mean "not set". A value of another type also gives the
  // default but is logged; a 64-bit 5 is not narrowed to 5.
  if (!v || std::holds_alternative<std::monostate>(*v)) return defaultVal;
  if (const int32_t* i = std::get_if<int32_t>(v)) return *i;
  WrongType("GetInt", key, *v);
  return defaultVal;
}

void SaveGame::SetInt(const std::string& key, int32_t value) { sSaveData->Set(key, value); }

int64_t SaveGame::GetLong(const std::string& key, int64_t defaultVal) {
  const SaveValue* v = sSaveData->Find(key);
  if (!v || std::holds_alternative<std::monostate>(*v)) return defaultVal;
  if (const int64_t* l = std::get_if<int64_t>(v)) return *l;
  // The text "1200" reads as 1200, and the stored entry stays text because nothing is written
  // back. Text that does not parse falls through to the type error.
  if (const std::string* s = std::get_if<std::string>(v)) {
    int64_t parsed = 0;
    if (ParseDecimalInt64(*s, parsed)) return parsed;
  }
  WrongType("GetLong", key, *v);
  return -1;
}

void SaveGame::SetLong(const std::string& key, int64_t value) { sSaveData->Set(key, value); }

std::optional<std::string> SaveGame::GetString(const std::string& key, const std::string& defaultVal) {
  const SaveValue* v = sSaveData->Find(key);
  if (!v) return defaultVal;
  // Differs from a missing key, which gives the default; Load relies on this to replace a version
  // stored as none.
  if (std::holds_alternative<std::monostate>(*v)) return std::nullopt;
  if (const std::string* s = std::get_if<std::string>(v)) return *s;
  WrongType("GetString", key, *v);
  return defaultVal;
}

// No value stores the key with none and does not remove it, so the entry still exists for
// GetString.
void SaveGame::SetString(const std::string& key, std::optional<std::string> value) {
  if (value) sSaveData->Set(key, std::move(*value));
  else sSaveData->Set(key, std::monostate{});
}

// GetInt and GetLong do not convert a float; both log a type error for such a key.
void SaveGame::SetFloat(const std::string& key, float value) { sSaveData->Set(key, value); }

// The flag affects reading only. With 40 stored and a default of 100, a forced read gives 100 and
// the store keeps 40; a save still writes the caller's value.
bool SaveGame::SerializeItem(int32_t& value, const std::string& key, bool save, int32_t defaultVal) {
  if (save) SetInt(key, value);
  else value = forceLoadDefaults ? defaultVal : GetInt(key, defaultVal);
  return true;
}

bool SaveGame::SerializeItem(int64_t& value, const std::string& key, bool save, int64_t defaultVal) {
  if (save) SetLong(key, value);
  else value = forceLoadDefaults ? defaultVal : GetLong(key, defaultVal);
  return true;
}

// --- Whole store ------------------------------------------------------------------------------------------------

void SaveGame::ResetKeys() {
  // Empties the shared map in place, so others holding the same pointer see the reset too.
  sSaveData->Clear();
  for (const SaveKeySignature& k : sAllSaveKeys) sSaveData->Set(k.key, k.GetDefault());
}

// Builds a separate list and leaves the live map alone.
SaveGame::KeyList SaveGame::FreshSaveList() {
  KeyList list;
  list.reserve(sAllSaveKeys.size());
  for (const SaveKeySignature& k : sAllSaveKeys) list.push_back({k.key, k.GetDefault()});
  return list;
}

SaveGame::KeyList SaveGame::GetFreshSaveData() {
  KeyList list = FreshSaveList();
  OstrelAnalytics::LogFirstStartGame();
  return list;
}

void SaveGame::Load(SaveDataPtr keyValues) {
  if (!keyValues) {
    Log::Error("SaveGame.Load passed null keyValues!");
    return;
  }
  sSaveData = std::move(keyValues);

  // A map without this key passes as current, because the default is the current version. With
  // version 8, a stored 7 triggers the reset.
  if (GetInt(SaveKeys::saveFileVersion, globalSaveVersion) != globalSaveVersion) {
    // A save of another version starts over; the values just adopted stay in memory and the next save
    // writes them back.
    // Save texts kept aside because they could not be read are the only copy of that progress: they stay.
    std::vector<std::pair<std::string, std::string>> keptAside;
    // Collected before DeleteAll, which would erase them, and put back under the same keys.
    for (int n = 1; engine::Prefs::HasKey(KeptAsideKey(n)); ++n)
      keptAside.emplace_back(KeptAsideKey(n), engine::Prefs::GetString(KeptAsideKey(n)));
    engine::Prefs::DeleteAll();
    for (const auto& [key, text] : keptAside) engine::Prefs::SetString(key, text);
    saveVersionWasReset = true;
  }
  // Must follow the comparison, or a mismatch would go unnoticed.
  SetInt(SaveKeys::saveFileVersion, globalSaveVersion);

  const std::string current = GameState::VersionString;
  // A missing key compares equal through the default and is not added; an older text or a stored
  // none is replaced.
  if (GetString(SaveKeys::gameVersion, current) != current) SetString(SaveKeys::gameVersion, current);

  // Sent last, so a receiver that reads the store finds the new map with its versions already set.
  if (GameState* gs = GameState::Instance()) gs->SendMessage("SettingsLoaded");
}

std::string SaveGame::KeepUnreadableSaveText(const std::string& text) {
  // With 1 and 2 taken, the text goes under 3.
  int n = 1;
  while (engine::Prefs::HasKey(KeptAsideKey(n))) ++n;
  engine::Prefs::SetString(KeptAsideKey(n), text);
  return KeptAsideKey(n);
}

void SaveGame::Save(bool force, bool saveOnline, bool forceLocalVersionForOnline) {
  GameState* gs = GameState::Instance();
  if (!gs) {
    // A scene with the UI alone has no game to save.
    Log::Warning("SaveGame.Save: no game controller to run the save on; nothing saved");
    return;
  }
  gs->StartRoutine("SaveInternal", SaveInternal(force, saveOnline, forceLocalVersionForOnline));
}

engine::Routine SaveGame::SaveInternal(bool /*force*/, bool saveOnline, bool forceLocalVersionForOnline) {
  GameState* gs = GameState::Instance();
  // Stamped before the platform check, so the map has the day code even when this save is given
  // up.
  if (gs && gs->serverInfo) SetLong(SaveKeys::DailyScoreDateCode, gs->serverInfo->dateCode);
  if (!Platform::IsInitialized()) {
    Log::Info("Couldn't save because platform isn't initialized!.");
    co_return;
  }

  // The end of the routine alone does not prove success; only the callback sets this flag. It is
  // shared because the callback is handed to the platform and may outlive this frame.
  auto localDone = std::make_shared<bool>(false);
  PlainCallback onLocal = [localDone] { *localDone = true; };
  engine::Routine local = Platform::DoSaveLocal(sSaveData, std::move(onLocal));
  co_await std::move(local);

  if (*localDone && saveOnline && Platform::SupportsSaveToCloud()) {
    PlainCallback onOnline = [] {
      if (engine::Application::isDevelopmentBuild()) Log::Info("Online save done");
    };
    // A failed upload is only logged; the local save before it stands.
    ReasonCallback onFailed = [](std::string reason) { Log::Info("Online saved failed. Reason: " + reason); };
    // The map pointer is read again after the wait, so if Load swapped maps meanwhile, the new one
    // is uploaded.
    engine::Routine online =
        Platform::DoSaveOnline(sSaveData, forceLocalVersionForOnline, std::move(onOnline), std::move(onFailed));
    co_await std::move(online);
  }
}

void SaveGame::DebugResetAll() {
  // Runs before the controller is looked up, so the preferences go even when there is no progress
  // record to reset.
  engine::Prefs::DeleteAll();
  engine::Prefs::Save();
  GameState* gs = GameState::Instance();
  PlayerStats* logic = gs ? gs->mStatsLogic.Get() : nullptr;
  // A non-null logic implies a non-null gs, which is what allows gs->mStats in the same test.
  if (!logic || !gs->mStats) {
    Log::Warning(
        "SaveGame.DebugResetAll: no statistics logic or progress record; only the stored preferences were reset");
    return;
  }
  logic->ResetAllStats(*gs->mStats);
}

void SaveGame::ResetProcessState() {
  sInitialized = false;
  sAllSaveKeys.clear();
  // A new map and not a Clear, so a holder of the old pointer, such as a save under way, keeps its
  // data.
  sSaveData = std::make_shared<SaveData>();
  saveVersionWasReset = false;
  forceLoadDefaults = false;
}
