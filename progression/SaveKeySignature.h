// A key the game declares in the save store: its value type, its default and how a merge with another copy
// of the save picks the surviving value.
//
//   keys.push_back(SaveKeySignature("opt_music_volume", SaveKeyType::Int, int32_t{100}, SaveUpdateType::Never));
//   keys.push_back(SaveKeySignature("death_tip_index", SaveKeyType::Int, std::monostate{}, SaveUpdateType::Greater));
//
// A key registered without a default reads as its type's empty value (GetDefault), but a merge that finds it
// on neither side leaves it out rather than inventing a value.
#pragma once

#include <string>
#include <variant>

#include "engine/reflect/Reflect.h"

// The typed value of a save entry; std::monostate is "none". A 32-bit 5 and a 64-bit 5 are different values.
using SaveValue = engine::AnyValue;

enum class SaveKeyType { Int = 0, Long = 1, String = 2, Float = 3 };

enum class SaveUpdateType { Never = 0, Lesser = 1, Greater = 2 };

const char* SaveKeyTypeName(SaveKeyType type);
// The type a value holds, by the same names ("Int", "Long", "String", "Float"), or "None".
const char* SaveValueTypeName(const SaveValue& value);
// Whether the value is of that type (none is of no type).
bool SaveValueIs(const SaveValue& value, SaveKeyType type);

class SaveKeySignature {
public:
  SaveKeySignature(std::string key, SaveKeyType type, SaveValue defaultVal, SaveUpdateType updateType)
      : key(std::move(key)), type(type), defaultVal(std::move(defaultVal)), updateType(updateType) {}

  // The registered default, else the type's empty value (0, 0, "" or 0.0).
  SaveValue GetDefault() const;
  bool HasDefault() const { return !std::holds_alternative<std::monostate>(defaultVal); }

  std::string key;
  SaveKeyType type;
  SaveValue defaultVal;
  SaveUpdateType updateType;
};
