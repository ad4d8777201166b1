/*
 * Keeps integer and text values in two static maps and mirrors them to one file. Purchases and
 * ownership are plain integers under prefixed keys, so they pass through SetInt and GetInt, and
 * SetInt ends in Save. Init has to come first: it sets the path without which Save refuses to
 * write. Load decides whether the file may be written at all, and a refusal holds until
 * ResetProcessState.
 */
#include "progression/PurchaseInventorySave.h"

#include <ctime>

#include "engine/io/Application.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "progression/OstrelAnalytics.h"
#include "progression/PurchaseInventorySerializer.h"

using engine::Log;

namespace {

// Local time to the second. The text has 15 characters, so it fits the buffer with its terminator.
// Two calls in the same second give the same text, which KeepAside allows for.
std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A copy of the damaged bytes beside the file, under a name no earlier copy has. The copy is written
// before the file is ever replaced, so the damaged original is never the only thing lost.
bool KeepAside(const std::string& path, const std::string& bytes, std::string& asidePath) {
  const std::string base = path + ".corrupt-" + TimeStamp();
  asidePath = base;
  // The first name has no number; further copies in the same second get "-2", "-3" and so on.
  // asidePath is filled in even when the write fails, so only the result tells whether the copy
  // exists.
  for (int n = 2; engine::FileExists(asidePath) || engine::DirectoryExists(asidePath); ++n)
    asidePath = base + "-" + std::to_string(n);
  return engine::WriteFileAtomic(asidePath, bytes);
}

// Index 3 gives "F2PShip_3". These texts are the keys in the file, so a changed prefix would make
// existing purchases read as not owned.
std::string ShipKey(int32_t index) { return PurchaseInventorySave::kShipKeyPrefix + std::to_string(index); }
std::string TrailKey(int32_t index) { return PurchaseInventorySave::kTrailKeyPrefix + std::to_string(index); }

}  // namespace

void PurchaseInventorySave::Init() {
  // Set before the early return, so a repeated call refreshes the path without reloading the
  // values.
  sSaveFileLocation = engine::Application::persistentDataPath() + "/" + SAVE_FILE_NAME;
  if (sInitialized) return;
  // Values set before the first Init are dropped here, so they cannot mix with those from the
  // file.
  sIntValues.Clear();
  sStringValues.Clear();
  Load();
  // Every player owns the first ship and trail; a file that lost them (or never had them) gets them back.
  PurchaseShip(0);
  // Both grants go through SetInt and so save even when the items were already owned. A fresh
  // inventory is written three times: version, ship, trail.
  PurchaseTrail(0);
}

int32_t PurchaseInventorySave::GetInt(const std::string& key, int32_t defaultValue) {
  return sIntValues.Get(key, defaultValue);
}

void PurchaseInventorySave::SetInt(const std::string& key, int32_t value, bool /*doSave*/) {
  // The map changes first, so a value whose write fails is still in memory for the next Save,
  // which writes everything.
  sIntValues.Set(key, value);
  Save();
}

// Marks ownership only; neither the tri balance nor the catalogue is consulted.
void PurchaseInventorySave::PurchaseShip(int32_t index) { SetInt(ShipKey(index), 1, true); }
void PurchaseInventorySave::PurchaseTrail(int32_t index) { SetInt(TrailKey(index), 1, true); }
bool PurchaseInventorySave::PlayerOwnsShip(int32_t index) { return GetInt(ShipKey(index), 0) == 1; }
bool PurchaseInventorySave::PlayerOwnsTrail(int32_t index) { return GetInt(TrailKey(index), 0) == 1; }

void PurchaseInventorySave::Load() {
  const std::string& path = sSaveFileLocation;
  const bool found = engine::FileExists(path);
  if (found) {
    Log::Info("Save file found!");
    std::optional<std::string> bytes = engine::ReadFile(path);
    if (!bytes) {
      // Not the player's fault and not damage: the purchases may all be there. Leave the file alone.
      sKeepFileAsIs = true;
      // Counts as initialised, so a later Init does not read the file again over this session's
      // changes.
      sInitialized = true;
      Log::Error("Couldn't read the inventory file " + path +
                 "; tris and purchases of this session are kept in memory only and the file is left as it is");
      return;
    }
    // An empty file falls through to the fresh inventory, just like a missing one.
    if (!bytes->empty()) {
      PurchaseInventory record;
      std::string why;
      if (!PurchaseInventorySerializer::Deserialize(*bytes, PurchaseInventorySerializer::kPurchaseInventoryKey, record,
                                                    &why)) {
        Log::Warning("Deserialize Exception when reading " + path + "!! " + why);
        std::string aside;
        // The copy must exist before Load returns, because the grants in Init write over the file
        // straight afterwards.
        if (KeepAside(path, *bytes, aside)) {
          Log::Warning("Kept the damaged inventory file as " + aside + "; carrying on with the " +
                       std::to_string(record.intValues.size() + record.stringValues.size()) +
                       " entries read before the damage");
        } else {
          sKeepFileAsIs = true;
          Log::Error("Couldn't keep the damaged inventory file " + path +
                     " aside; it is not written over, and changes of this session are kept in memory only");
        }
      }
      // Reached after damage too, with the entries record still holds.
      sIntValues = std::move(record.intValues);
      sStringValues = std::move(record.stringValues);
      Log::Info("Loaded inventory: " + std::to_string(sIntValues.size()) + " int values, " +
                std::to_string(sStringValues.size()) + " string values");
      sInitialized = true;
      return;
    }
  } else {
    Log::Info("No save file found, returning fresh save data");
  }
  SetInt(kVersionKey, globalSaveVersion, true);
  OstrelAnalytics::LogStartNewGame();
  sInitialized = true;
}

void PurchaseInventorySave::Save() {
  const std::string& path = sSaveFileLocation;
  if (path.empty()) {
    Log::Error("DoSaveLocal Exception: there is no inventory file yet; was PurchaseInventorySave.Init called?");
    return;
  }
  if (sKeepFileAsIs) {
    Log::Error("DoSaveLocal Exception: " + path +
               " could not be read or kept aside, so it is not written over; the change is kept in memory");
    return;
  }
  PurchaseInventory record;
  for (const auto& [key, value] : sStringValues) record.stringValues.Set(key, value);
  for (const auto& [key, value] : sIntValues) record.intValues.Set(key, value);
  const std::string bytes = PurchaseInventorySerializer::Serialize(record);
  // An empty result counts as a failure, so the old file is not replaced by an empty one.
  if (bytes.empty()) {
    Log::Error("save buffer was empty!");
    return;
  }
  if (!engine::WriteFileAtomic(path, bytes))
    Log::Error("DoSaveLocal Exception: couldn't replace " + path +
               "; the change is kept in memory and written with the next one");
}

// The file on disk stays, so the next Init loads it as after a restart.
void PurchaseInventorySave::ResetProcessState() {
  sIntValues.Clear();
  sStringValues.Clear();
  sSaveFileLocation.clear();
  sInitialized = false;
  sKeepFileAsIs = false;
}
