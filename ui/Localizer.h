// Fills the label on its object from the string table by key, and again whenever the table is loaded or
// processed anew. An empty key leaves the label's own text; a key the table lacks shows "UNFOUND STRING".
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/widgets/UILabel.h"

class Localizer : public engine::Component {
  ENGINE_COMPONENT(Localizer)
  Localizer() = default;
  Localizer(const Localizer& o) : engine::Component(o), key(o.key) {}

  std::string key;
  engine::Ref<engine::UILabel> label;

  void Refresh();

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override { Refresh(); }
  void OnDestroy() override;

private:
  int mListenerId = 0;
};
