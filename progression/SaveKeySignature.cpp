/*
 * Ties the SaveKeyType enumerators to the alternatives a SaveValue can hold, for naming, checking
 * and defaulting. The switches and the chain of tests must agree on that pairing, so a new type
 * needs a case in each function.
 */
#include "progression/SaveKeySignature.h"

#include <cstdint>

const char* SaveKeyTypeName(SaveKeyType type) {
  switch (type) {
    case SaveKeyType::Int: return "Int";
    case SaveKeyType::Long: return "Long";
    case SaveKeyType::String: return "String";
    case SaveKeyType::Float: return "Float";
  }
  // Reached only by a number outside the enumerators, such as one cast from a stored integer.
  return "Unknown";
}

const char* SaveValueTypeName(const SaveValue& value) {
  if (std::holds_alternative<int32_t>(value)) return "Int";
  if (std::holds_alternative<int64_t>(value)) return "Long";
  if (std::holds_alternative<std::string>(value)) return "String";
  if (std::holds_alternative<float>(value)) return "Float";
  return "None";
}

bool SaveValueIs(const SaveValue& value, SaveKeyType type) {
  switch (type) {
    case SaveKeyType::Int: return std::holds_alternative<int32_t>(value);
    case SaveKeyType::Long: return std::holds_alternative<int64_t>(value);
    case SaveKeyType::String: return std::holds_alternative<std::string>(value);
    case SaveKeyType::Float: return std::holds_alternative<float>(value);
  }
  return false;
}

SaveValue SaveKeySignature::GetDefault() const {
  if (HasDefault()) return defaultVal;
  switch (type) {
    // The exact width matters: a plain 0 for a Long key would be held as a 32-bit value, and
    // SaveValueIs would then reject it for SaveKeyType::Long.
    case SaveKeyType::Int: return int32_t{0};
    case SaveKeyType::Long: return int64_t{0};
    case SaveKeyType::String: return std::string();
    case SaveKeyType::Float: return 0.0f;
  }
  return std::monostate{};
}
