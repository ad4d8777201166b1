// Small components shared by the scene tests.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/World.h"

namespace scenetest {

// Records every hook it sees into a shared journal, tagged with its label.
class Journal : public engine::Component {
  ENGINE_COMPONENT(Journal)
  std::string label = "j";
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) {
    if (log) log->push_back(label + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Holds references and a value, all reflected so copies remap them.
class Holder : public engine::Component {
  ENGINE_COMPONENT(Holder)
  engine::Ref<engine::SceneObject> mObject;
  engine::Ref<engine::Transform> mTransform;
  engine::Ref<Holder> mOther;
  std::vector<engine::Ref<engine::SceneObject>> mList;
  float mValue = 1.5f;
  int mCount = 3;
  void Reflect(engine::FieldVisitor& v) override {
    engine::Visit(v, "mObject", mObject);
    engine::Visit(v, "mTransform", mTransform);
    engine::Visit(v, "mOther", mOther);
    engine::Visit(v, "mList", mList);
    engine::Visit(v, "mValue", mValue);
    engine::Visit(v, "mCount", mCount);
  }
};

}  // namespace scenetest
