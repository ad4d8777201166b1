// Small stand-ins for the records of world files and the save document: attributes and elements under
// names of their own, defaults left out, a derived record behind a base pointer, lists of derived records
// under an abstract base, a list that may be absent, strings that may be absent, named enumerations and
// values that carry their own type.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace xmltest {

using engine::FieldOptions;
using engine::FieldVisitor;
using engine::Visit;

// Plain records that hand their members one by one to a FieldVisitor, so that a writer or reader
// can walk them without knowing their types. Each Reflect calls Visit with the member's name, the
// member and options that rename it in XML, make it an attribute or drop it at its default. The
// order of those calls is the order in the document, and attributes come before child elements
// throughout. The small records nest into World, which WorldSave wraps as the document root.
// Records held through a base pointer need RegisterTypes to run first, since that ties a derived
// type to its name.
struct Vector3S {
  static constexpr const char* kReflectName = "Vector3Serialized";
  float x = 0, y = 0, z = 0;
  void Reflect(FieldVisitor& v) {
    Visit(v, "x", x, {.xmlAttribute = true});
    Visit(v, "y", y, {.xmlAttribute = true});
    Visit(v, "z", z, {.xmlAttribute = true});
  }
  // Compares member by member with float equality, so -0 equals 0 and a record holding NaN is
  // unequal even to itself.
  bool operator==(const Vector3S&) const = default;
};

// Alpha starts at 0 like the other channels, so holders that want another colour give all four
// numbers in r, g, b, a order.
struct ColorS {
  static constexpr const char* kReflectName = "ColorSerialized";
  int r = 0, g = 0, b = 0, a = 0;
  void Reflect(FieldVisitor& v) {
    Visit(v, "r", r, {.xmlAttribute = true});
    Visit(v, "g", g, {.xmlAttribute = true});
    Visit(v, "b", b, {.xmlAttribute = true});
    Visit(v, "a", a, {.xmlAttribute = true});
  }
  bool operator==(const ColorS&) const = default;
};

struct MaterialRef {
  static constexpr const char* kReflectName = "MaterialRef";
  std::string id;
  // With no attribute option the id becomes a child element. An empty id still gives the element,
  // as <id />.
  void Reflect(FieldVisitor& v) { Visit(v, "id", id); }
  bool operator==(const MaterialRef&) const = default;
};

struct SkyKey {
  static constexpr const char* kReflectName = "SkyColorMoment";
  float mTime = 0;
  ColorS mSkyColor{127, 127, 127, 255};
  void Reflect(FieldVisitor& v) {
    Visit(v, "mTime", mTime);
    Visit(v, "mSkyColor", mSkyColor);
  }
  bool operator==(const SkyKey&) const = default;
};

// A base with no fields of its own and one derived record.
struct PrimitiveData {
  static constexpr const char* kReflectName = "SpawnObjectSerializedInfo";
  // Virtual because ObjectInfo deletes derived records through a pointer to this base.
  virtual ~PrimitiveData() = default;
  // An empty body instead of a pure function lets the base itself be created and written; it comes
  // out as an element with nothing in it.
  virtual void Reflect(FieldVisitor&) {}
};
struct TextData : PrimitiveData {
  // Hides the base's constant and does not override it: static members are not virtual, so code
  // that only has a PrimitiveData pointer needs the registry to find this name.
  static constexpr const char* kReflectName = "SpawnableTextInfo";
  std::string titleText = "HEADER TEXT";
  std::string subtitleText;
  void Reflect(FieldVisitor& v) override {
    // Adds nothing while the base is empty, but keeps any field added to the base ahead of the
    // derived ones.
    PrimitiveData::Reflect(v);
    // Without omitIfDefault both texts are written even when untouched, the empty subtitle as
    // subtitleText="".
    Visit(v, "titleText", titleText, {.xmlAttribute = true});
    Visit(v, "subtitleText", subtitleText, {.xmlAttribute = true});
  }
};

struct ChildInfo {
  static constexpr const char* kReflectName = "SpawnObjectChild";
  // The word is an ordinary default text, not a mark for a missing id, and it is written as
  // id="empty".
  std::string id = "empty";
  float eventDelay = 0;
  Vector3S localPosition;
  Vector3S localScale{1, 1, 1};
  void Reflect(FieldVisitor& v) {
    Visit(v, "id", id, {.xmlAttribute = true});
    // The attribute disappears at 0 and shows up as event_delay="0.5" for a delay of 0.5. Changing
    // the initialiser would change which value is left out.
    Visit(v, "eventDelay", eventDelay, {.xmlName = "event_delay", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "localPosition", localPosition);
    Visit(v, "localScale", localScale);
  }
  bool operator==(const ChildInfo&) const = default;
};

// The unique_ptr makes this record move-only, so it goes into a list with std::move and has no
// equality operator.
struct ObjectInfo {
  static constexpr const char* kReflectName = "SpawnObjectInfo";
  std::string id;
  // Keeps absent and empty apart: no value writes no attribute, while an empty string writes the
  // attribute with an empty value.
  std::optional<std::string> primitiveID;
  bool mMaterialOverrideChildren = false;
  std::optional<std::string> name;
  // Owned by this record. The type of the object behind the pointer decides the form: a plain
  // PrimitiveData carries no type name, a registered derived record gets one.
  std::unique_ptr<PrimitiveData> primitiveData;
  MaterialRef material{"default"};
  std::vector<ChildInfo> childrenSpawnInfos;
  Vector3S scale{1, 1, 1};
  void Reflect(FieldVisitor& v) {
    Visit(v, "id", id, {.xmlAttribute = true});
    Visit(v, "primitiveID", primitiveID, {.xmlName = "primitive_id", .xmlAttribute = true});
    // The option gives the name used in the file, so the member can be renamed in C++ without
    // touching existing documents as long as xmlName stays.
    Visit(v, "mMaterialOverrideChildren", mMaterialOverrideChildren,
          {.xmlName = "material_overrides_children", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "name", name, {.xmlAttribute = true});
    Visit(v, "primitiveData", primitiveData);
    Visit(v, "material", material);
    Visit(v, "childrenSpawnInfos", childrenSpawnInfos);
    Visit(v, "scale", scale);
  }
};

enum class RepeatCondition { UntilDestroy, Count, FixedTime };
// The parameter has no name because only its type matters: it selects this overload for
// RepeatCondition.
inline const engine::EnumNames& ReflectEnumNames(RepeatCondition) {
  // Built on the first call and shared afterwards, so returning a reference is valid. The numbers
  // must match the enumerators, which count from 0. The leading text names the element of a list
  // item, <RepeatConditions>, and differs from the C++ type name.
  static const engine::EnumNames names{"RepeatConditions", {{"UntilDestroy", 0}, {"Count", 1}, {"FixedTime", 2}}};
  return names;
}

// An abstract base: a file must always say which event it holds.
struct EventBase {
  // List items held as EventBase pointers use this name for their element, whatever the derived
  // type; the derived name goes into xsi:type.
  static constexpr const char* kReflectName = "GameEventBase";
  std::string eventID;
  virtual ~EventBase() = default;
  // Being pure, this makes the struct abstract, so no record can be created from the base name
  // alone.
  virtual const char* Kind() const = 0;
  virtual void Reflect(FieldVisitor& v) { Visit(v, "eventID", eventID, {.xmlAttribute = true, .omitIfDefault = true}); }
};
struct EventGroup : EventBase {
  static constexpr const char* kReflectName = "GameEventGroup";
  RepeatCondition repeatCondition = RepeatCondition::UntilDestroy;
  bool bRepeat = false;
  float repeatVal = 0;
  // Owns its events, and since a group is itself an event, groups can nest to any depth.
  std::vector<std::unique_ptr<EventBase>> events;
  const char* Kind() const override { return "group"; }
  void Reflect(FieldVisitor& v) override {
    // Puts eventID ahead of the group's own attributes; without this call the id of a group would
    // be lost from the document.
    EventBase::Reflect(v);
    Visit(v, "repeatCondition", repeatCondition,
          {.xmlName = "repeat_condition", .xmlAttribute = true, .omitIfDefault = true});
    // The flag and its value are left out independently. Nothing here ties them together, so a
    // repeat value can be written without the flag.
    Visit(v, "bRepeat", bRepeat, {.xmlName = "repeat", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "repeatVal", repeatVal, {.xmlName = "repeat_value", .xmlAttribute = true, .omitIfDefault = true});
    Visit(v, "events", events);
  }
};
// Inherits the group's Reflect unchanged, so in a file only the type name tells a random event
// from a plain group.
struct RandomEvent : EventGroup {
  static constexpr const char* kReflectName = "GE_ExecuteRandomEvent";
  const char* Kind() const override { return "random"; }
};
struct DelayEvent : EventBase {
  static constexpr const char* kReflectName = "GE_Delay";
  float delayTime = 1;
  const char* Kind() const override { return "delay"; }
  void Reflect(FieldVisitor& v) override {
    EventBase::Reflect(v);
    // Has no omitIfDefault, so the default delay appears as delayTime="1".
    Visit(v, "delayTime", delayTime, {.xmlAttribute = true});
  }
};

struct EventsCollection {
  static constexpr const char* kReflectName = "GameEventsCollection";
  // Declared as EventGroup, not EventBase, so a plain group here is written without a type name. A
  // derived group would be looked up in the registry of EventGroup.
  std::unique_ptr<EventGroup> rootGroup;
  // The group exists from construction on, so a new collection can be dereferenced at once; moving
  // from the collection leaves the pointer null. The id differs from the empty default and is
  // therefore written.
  EventsCollection() : rootGroup(std::make_unique<EventGroup>()) { rootGroup->eventID = "Game Events:"; }
  void Reflect(FieldVisitor& v) { Visit(v, "rootGroup", rootGroup); }
};

// An aggregate filled by position: {5, 1} means gridIdx 5 and classIdx 1. Both members are int, so
// swapping their order would compile and silently exchange the values.
struct WorldObj {
  static constexpr const char* kReflectName = "WorldObj";
  int gridIdx = 0;
  int classIdx = 0;
  void Reflect(FieldVisitor& v) {
    Visit(v, "gridIdx", gridIdx, {.xmlName = "loc", .xmlAttribute = true});
    // The file's name is a C++ keyword and could not be the member's name, so it has to come from
    // xmlName.
    Visit(v, "classIdx", classIdx, {.xmlName = "class", .xmlAttribute = true});
  }
  bool operator==(const WorldObj&) const = default;
};

struct Pattern {
  static constexpr const char* kReflectName = "ChunkSpawnPattern";
  int mMaxStage = -1;
  float mStageFrequency = 1;
  std::vector<WorldObj> spawnObjects;
  void Reflect(FieldVisitor& v) {
    Visit(v, "mMaxStage", mMaxStage, {.xmlAttribute = true});
    // The name in the file drops the member's prefix, while mMaxStage above keeps its own.
    Visit(v, "mStageFrequency", mStageFrequency, {.xmlName = "StageFrequency", .xmlAttribute = true});
    Visit(v, "spawnObjects", spawnObjects);
  }
  bool operator==(const Pattern&) const = default;
};

// A new collection has no list at all; reading gives it one.
struct PatternCollection {
  static constexpr const char* kReflectName = "SpawnPatternCollection";
  // Unlike a plain vector, which writes <skyColors /> when empty, a missing list leaves out its
  // element altogether, so the collection shrinks to <patterns />.
  std::optional<std::vector<Pattern>> mPatterns;
  void Reflect(FieldVisitor& v) { Visit(v, "mPatterns", mPatterns); }
};

// Move-only through its object definitions and its event collection.
struct World {
  static constexpr const char* kReflectName = "WorldDefinition";
  float worldDefVersion = 1.01f;
  std::string worldName = "Unnamed World";
  bool skipIntro = false;
  std::optional<std::string> overrideMusicId;
  ColorS ambientLightColorDefault{127, 127, 127, 255};
  float sunLightDefaultIntensity = 0.25f;
  std::vector<SkyKey> skyColors;
  // Starts with an empty id, unlike the material of ObjectInfo, which starts as "default".
  MaterialRef skyMaterial;
  bool showGround = true;
  std::vector<ObjectInfo> ObjectDefinitions;
  EventsCollection gameEvents;
  Vector3S cameraOffset{0, 3.157f, -15.66234f};
  PatternCollection patterns;
  void Reflect(FieldVisitor& v) {
    // The four attributes come first because they belong to the opening tag, which must be
    // complete before the child elements below.
    Visit(v, "worldDefVersion", worldDefVersion, {.xmlName = "world_version", .xmlAttribute = true});
    Visit(v, "worldName", worldName, {.xmlName = "world_name", .xmlAttribute = true});
    Visit(v, "skipIntro", skipIntro, {.xmlName = "skip_intro", .xmlAttribute = true});
    Visit(v, "overrideMusicId", overrideMusicId, {.xmlName = "music_id", .xmlAttribute = true});
    Visit(v, "ambientLightColorDefault", ambientLightColorDefault);
    Visit(v, "sunLightDefaultIntensity", sunLightDefaultIntensity);
    Visit(v, "skyColors", skyColors);
    Visit(v, "skyMaterial", skyMaterial);
    Visit(v, "showGround", showGround);
    Visit(v, "ObjectDefinitions", ObjectDefinitions);
    Visit(v, "gameEvents", gameEvents);
    Visit(v, "cameraOffset", cameraOffset);
    Visit(v, "patterns", patterns);
  }
};

struct WorldSave {
  static constexpr const char* kReflectName = "WorldSaveData";
  World worldDef;
  void Reflect(FieldVisitor& v) { Visit(v, "worldDef", worldDef); }
};

// One entry of the save document.
struct KeyValue {
  static constexpr const char* kReflectName = "SaveKeyValue";
  std::string Key;
  // Holds one of several types, and the type is written beside the value, such as xsd:int for an
  // int32_t. With std::monostate the entry has a key but no Value element.
  engine::AnyValue Value;
  void Reflect(FieldVisitor& v) {
    Visit(v, "Key", Key);
    Visit(v, "Value", Value);
  }
  bool operator==(const KeyValue&) const = default;
};

// Registers the derived records once (tests run in one process, registration is idempotent).
inline void RegisterTypes() {
  // Only the derived record is added; the base needs no entry because it is written without a type
  // name.
  engine::TypeRegistry<PrimitiveData>::Get().Add<TextData>();
  engine::TypeRegistry<EventBase>::Get().Add<EventGroup>();
  engine::TypeRegistry<EventBase>::Get().Add<RandomEvent>();
  engine::TypeRegistry<EventBase>::Get().Add<DelayEvent>();
  // A registry belongs to one base type, so RandomEvent is added here as well: the entry under
  // EventBase serves event lists, this one serves pointers declared as EventGroup.
  engine::TypeRegistry<EventGroup>::Get().Add<RandomEvent>();
}

}  // namespace xmltest
