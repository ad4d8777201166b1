// The save store: one process-wide map from key text to a typed value (32-bit int, 64-bit int, text or
// float), with the registry of the keys the game declares. Every part of the game reads and writes its
// progress and options here; nothing reaches storage until Save hands the whole map to the platform.
//
//   SaveGame::Init();                                  // once, before anything reads a key
//   int volume = SaveGame::GetInt(SaveKeys::option_MusicVolume, 100);
//   SaveGame::SetLong(SaveKeys::BasicHighscore, best);
//   SaveGame::Save(false, false, false);               // a routine on the game controller; returns at once
//
// Each read names its default and each accessor checks the type it expects: a 32-bit value under a key
// read with GetLong is an error (-1), not a number. Keys nobody registered are stored, saved and loaded
// like the others, but a merge with another copy of the save keeps registered keys only, and ResetKeys
// drops them. The map keeps the order keys were first added in; the save document lists them so.
//
// The save document (an XML list of key/value entries) and the key-by-key merge are in SaveGameDocument.cpp.
// Everything here runs on the main thread; the store has no instances.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/OrderedMap.h"
#include "engine/scene/Routine.h"
#include "progression/SaveKeySignature.h"

using SaveData = engine::OrderedMap<SaveValue>;
// Maps are shared, not copied: Load adopts the map it is given, and a save reads the live map when its
// step runs. Null is "no map".
using SaveDataPtr = std::shared_ptr<SaveData>;

class SaveGame {
public:
  // One stored entry; the save document holds a list of these.
  struct SaveKeyValue {
    static constexpr const char* kReflectName = "SaveKeyValue";
    std::string Key;
    SaveValue Value;
    void Reflect(engine::FieldVisitor& v) {
      engine::Visit(v, "Key", Key);
      engine::Visit(v, "Value", Value);
    }
    friend bool operator==(const SaveKeyValue&, const SaveKeyValue&) = default;
  };
  using KeyList = std::vector<SaveKeyValue>;

  static constexpr int32_t globalSaveVersion = 8;

  // Set by Load when the stored save carried another version; the launch screen tells the player.
  static bool saveVersionWasReset;
  // While set, SerializeItem reading gives the caller's default instead of the stored value.
  static bool forceLoadDefaults;

  // --- Set-up -------------------------------------------------------------------------------------------
  // Registers the store's keys and then the statistics' keys, once per process.
  static void Init();
  static bool initialized() { return sInitialized; }
  // The registry in registration order. Callers only read it.
  static const std::vector<SaveKeySignature>& ReadOnlySaveKeys() { return sAllSaveKeys; }
  // The live map.
  static const SaveDataPtr& saveData() { return sSaveData; }

  // --- Typed access -------------------------------------------------------------------------------------
  static int32_t GetInt(const std::string& key, int32_t defaultVal);
  static void SetInt(const std::string& key, int32_t value);
  // A stored text of decimal digits reads as that number; any other type is an error and reads -1.
  static int64_t GetLong(const std::string& key, int64_t defaultVal);
  static void SetLong(const std::string& key, int64_t value);
  // A stored none reads as none, not as the default.
  static std::optional<std::string> GetString(const std::string& key, const std::string& defaultVal);
  static void SetString(const std::string& key, std::optional<std::string> value);
  static void SetFloat(const std::string& key, float value);

  // One call to write (save true) or read (save false) a field: reading gives GetInt of the key with the
  // default, or the default alone while forceLoadDefaults is set. Answers true.
  static bool SerializeItem(int32_t& value, const std::string& key, bool save, int32_t defaultVal);
  static bool SerializeItem(int64_t& value, const std::string& key, bool save, int64_t defaultVal);

  // --- Whole store --------------------------------------------------------------------------------------
  // Every registered key with its default, in registry order; unregistered keys are gone.
  static void ResetKeys();
  // The list a first start begins with (one entry per registered key, its default); reports the first
  // start to analytics.
  static KeyList GetFreshSaveData();
  // The same list without the report, for a start that is not a first one (a save that could not be read).
  static KeyList FreshSaveList();
  // Adopts the map as the store (the map itself). A save of another version wipes the stored preferences.
  static void Load(SaveDataPtr keyValues);
  // Starts the save routine on the game controller and returns. force has no effect.
  static void Save(bool force, bool saveOnline, bool forceLocalVersionForOnline);
  // Deletes every stored preference, durably, and resets all progress.
  static void DebugResetAll();

  // --- Save document and merge (SaveGameDocument.cpp) --------------------------------------------------
  // A map from the list; null entries cannot occur here, duplicate keys keep the first value (logged).
  static SaveDataPtr KeyListToDictionary(const std::optional<KeyList>& keyValues);
  // The document as UTF-8 bytes, entries in map order.
  static std::string ConvertKeysToBytes(const SaveData& data);
  // The entries of a document in byte form; none for none or for bytes that hold no readable document
  // (logged). Anything after the root element's end (the zero bytes of old blobs) is ignored.
  static std::optional<KeyList> ParseLoadedBytes(const std::optional<std::string>& bytes);
  // The document in text form, as the local save stores it.
  static std::string ConvertKeysToText(const SaveData& data);
  // Reads a document in text form; none, with the reason in *error, when it is not a save document.
  static std::optional<KeyList> ParseLoadedText(const std::string& text, std::string* error = nullptr);
  // Merges two copies key by key over the registered keys only, by each key's merge rule. A new map, except
  // that with one side null the other side itself is returned.
  static SaveDataPtr MergeSaveDataDictionary(const SaveDataPtr& local, const SaveDataPtr& remote);

  // --- Local high scores (SaveGameHighscores.cpp) ---------------------------------------------------------
  // The stored bests of a game mode ("Basic", "Apocalypse", "Labyrinth"): true with both read, or false
  // (logged) with both 0 for any other name. The daily best reads 0 while it belongs to another day.
  static bool GetLocalScoresForLevel(const std::optional<std::string>& worldFileName, int64_t& daily,
                                     int64_t& allTime);
  // True while the stored daily bests do not belong to the server day: no day is known yet, or
  // "DailyScoreDateCode" names another one.
  static bool DailyHighscoreIsDirty();
  // Stamps the time of a recorded best and, once the server day is known, the day it belongs to.
  static void RecordDateInfo();

  // A stored save text that could not be read is kept under the first free key of this stem followed by
  // 1, 2, ..., never overwritten by fresh data; KeepUnreadableSaveText stores it and answers the key.
  static constexpr const char* kUnreadableSaveKeyStem = "XmlSerializedGameData.unreadable-";
  static std::string KeepUnreadableSaveText(const std::string& text);

  // Back to the state of a fresh process (empty map and registry, flags clear): tests use it for a restart.
  static void ResetProcessState();

private:
  static engine::Routine SaveInternal(bool force, bool saveOnline, bool forceLocalVersionForOnline);
  static std::vector<SaveKeySignature>& AllSaveKeys() { return sAllSaveKeys; }

  static bool sInitialized;
  static SaveDataPtr sSaveData;
  static std::vector<SaveKeySignature> sAllSaveKeys;
};
