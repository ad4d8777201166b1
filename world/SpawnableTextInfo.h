// The settings of a 3D text object: its two lines.
#pragma once

#include <string>

#include "world/SpawnObjectSerializedInfo.h"

class SpawnableTextInfo : public SpawnObjectSerializedInfo {
public:
  static constexpr const char* kReflectName = "SpawnableTextInfo";

  std::string titleText = "HEADER TEXT";
  std::string subtitleText;

  void Reflect(engine::FieldVisitor& v) override;
  std::unique_ptr<SpawnObjectSerializedInfo> Clone() const override;
};
