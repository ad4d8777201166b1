// Settings of a base object's own component, handed to it when an object definition's template is built.
// The base has no fields; derived records (SpawnableTextInfo) carry them, and files name the derived record
// with xsi:type.
#pragma once

#include <memory>

#include "engine/reflect/Reflect.h"

class SpawnObjectSerializedInfo {
public:
  static constexpr const char* kReflectName = "SpawnObjectSerializedInfo";

  SpawnObjectSerializedInfo() = default;
  SpawnObjectSerializedInfo(const SpawnObjectSerializedInfo&) = default;
  SpawnObjectSerializedInfo& operator=(const SpawnObjectSerializedInfo&) = default;
  virtual ~SpawnObjectSerializedInfo() = default;

  virtual void Reflect(engine::FieldVisitor& v);
  // A copy of the record's own type: a template's component and its definition each keep their own.
  virtual std::unique_ptr<SpawnObjectSerializedInfo> Clone() const;
};
