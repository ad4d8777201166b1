// What the player owns, kept apart from the save store: the tri balance and the ships and trails bought with
// tris. One store per process, in memory, written whole to "Inventory.bin" in the data folder at every
// change (replaced atomically, so a crash leaves the old file or the new one). The load sequence calls Init
// right after the save store's registry is built.
//
//   PurchaseInventorySave::Init();
//   int32_t tris = PurchaseInventorySave::GetInt("TriCount", 0);
//   PurchaseInventorySave::SetInt("TriCount", tris + 12, true);     // the file is rewritten now
//   PurchaseInventorySave::PurchaseShip(2);
//   if (PurchaseInventorySave::PlayerOwnsTrail(1)) ...
//
// Ship 0 and trail 0 belong to every player. Only the value 1 means owned. No code writes text values;
// those found in the file are written back unchanged. A damaged file gives what could be read before the
// damage, and the damaged bytes are kept beside it (SAVE_FILE_NAME + ".corrupt-<time>") before anything
// writes over them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/OrderedMap.h"

class PurchaseInventorySave {
public:
  static constexpr const char* SAVE_FILE_NAME = "Inventory.bin";
  // Written under "gameversion" when a new inventory is made.
  static constexpr int32_t globalSaveVersion = 1;
  static constexpr const char* kTriCountKey = "TriCount";
  static constexpr const char* kShipKeyPrefix = "F2PShip_";
  static constexpr const char* kTrailKeyPrefix = "F2PTrail_";
  static constexpr const char* kVersionKey = "gameversion";

  // Sets the file's path (every call); the first call also loads the file and grants ship 0 and trail 0.
  static void Init();
  static bool initialized() { return sInitialized; }
  static const std::string& saveFileLocation() { return sSaveFileLocation; }

  static int32_t GetInt(const std::string& key, int32_t defaultValue);
  // Stores the value and rewrites the file. doSave changes nothing: every change is written at once.
  static void SetInt(const std::string& key, int32_t value, bool doSave);

  static void PurchaseShip(int32_t index);
  static void PurchaseTrail(int32_t index);
  static bool PlayerOwnsShip(int32_t index);
  static bool PlayerOwnsTrail(int32_t index);

  // Reads the file into the maps (Init calls it); makes a fresh inventory when there is none.
  static void Load();
  // Writes both maps to the file; a failure is logged and the maps stay as they are.
  static void Save();

  static const engine::OrderedMap<int32_t>& intValues() { return sIntValues; }
  static const engine::OrderedMap<std::string>& stringValues() { return sStringValues; }

  // Back to the state of a fresh process: tests use it for a restart.
  static void ResetProcessState();

private:
  static inline engine::OrderedMap<int32_t> sIntValues;
  static inline engine::OrderedMap<std::string> sStringValues;
  static inline std::string sSaveFileLocation;
  static inline bool sInitialized = false;
  // A file is on disk that could not be read, or was damaged and could not be kept aside: writing would
  // destroy what is left of the player's purchases, so changes stay in memory.
  static inline bool sKeepFileAsIs = false;
};
